/*
 * Notes browser operations as lines of text and makes chosen ones throw, so that tests can examine
 * and disturb code that drives a BrowserView. The asynchronous operations pass through record(),
 * which logs before it throws. After dispose() it does neither, and the operations simply finish.
 * In the other direction, navigate() emits the signals of a finished page load.
 */
#pragma once

#include "player/browser_platform_error.h"
#include "player/browser_view.h"

#include <QSet>
#include <QStringList>

/// A browser that records every call and fails the ones it is told to.
class ScriptedBrowserView : public BrowserView {
    Q_OBJECT
public:
    QStringList calls; // "name argument"
    QSet<QString> failing; // operation names that throw
    QString scriptResult = QStringLiteral("null");
    QStringList domains, urls;
    bool disposed = false;

    QStringList callsNamed(const QString &name) const
    {
        QStringList out;
        for (const QString &c : calls)
            if (c.section(QLatin1Char(' '), 0, 0) == name)
                out << c.section(QLatin1Char(' '), 1);
        return out;
    }

    QCoro::Task<> initialize() override { co_await record(QStringLiteral("initialize"), {}); }
    QCoro::Task<> setRequestRules(QStringList d, QStringList u) override
    {
        domains = d;
        urls = u;
        co_await record(QStringLiteral("setRequestRules"),
                        d.join(QLatin1Char(',')) + QLatin1Char('|') + u.join(QLatin1Char(',')));
    }
    QCoro::Task<> setBackgroundColor(QColor c) override { co_await record(QStringLiteral("setBackgroundColor"), c.name()); }
    QCoro::Task<> setPopupWindowPolicy(int p) override
    {
        co_await record(QStringLiteral("setPopupWindowPolicy"), QString::number(p));
    }
    QCoro::Task<> addScriptToExecuteOnDocumentCreated(QString s) override { co_await record(QStringLiteral("addScript"), s); }
    QCoro::Task<> loadUrl(QString u) override { co_await record(QStringLiteral("loadUrl"), u); }
    // The logged name differs from the method's, as with addScript; failing and callsNamed() need
    // the logged one.
    QCoro::Task<> loadStringContent(QString h) override { co_await record(QStringLiteral("loadHtml"), h); }
    QCoro::Task<std::optional<QString>> executeScript(QString s) override
    {
        // Needed besides the check in record(), which would return quietly and let scriptResult
        // through.
        if (disposed)
            co_return std::nullopt;
        co_await record(QStringLiteral("executeScript"), s);
        co_return scriptResult;
    }
    QCoro::Task<> stop() override { co_await record(QStringLiteral("stop"), {}); }
    QCoro::Task<> goBack() override { co_await record(QStringLiteral("goBack"), {}); }
    void dispose() override
    {
        disposed = true;
        calls << QStringLiteral("dispose");
    }

    void navigate(const QString &url)
    {
        Q_EMIT urlChanged(url);
        Q_EMIT loadingStateChanged(BrowserLoadingState::NavigationCompleted);
    }

private:
    // The references stay valid across a suspension because callers await the task in the same
    // expression that creates the arguments.
    QCoro::Task<> record(const QString &name, const QString &arg)
    {
        if (disposed)
            co_return;
        // A null argument logs the bare name; an empty one that is not null leaves a space after
        // it.
        calls << (arg.isNull() ? name : name + QLatin1Char(' ') + arg);
        if (failing.contains(name))
            throw BrowserPlatformError(QStringLiteral("0x80004005"), name + QStringLiteral(" refused"));
        co_return;
    }
};
