#pragma once

#include <QCoroTask>
#include <QJsonValue>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <optional>

/// What a screen gets once its browser view is ready.
class DesktopPlayerHandle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopPlayerHandle() override = default;

    /// Runs the script in the current page; its result decoded from JSON,
    /// none when the view is gone.
    virtual QCoro::Task<std::optional<QJsonValue>> executeScript(QString script) = 0;

    /// For QML: runs the script and answers with scriptFinished(requestId, ...).
    Q_INVOKABLE void executeScriptAsync(int requestId, const QString &script);

protected:
    /// Emits webMessage and bridgeMessage for one posted value.
    void deliverPosted(const QJsonValue &posted);

Q_SIGNALS:
    /// A message posted by the page, decoded once from its JSON form (a
    /// frame's message without the relay's envelope).
    void webMessage(const QJsonValue &value);
    /// The same message with the origins of the frames it came through,
    /// innermost first; empty for the top page's own (see BridgePolicy).
    void bridgeMessage(const QJsonValue &value, const QStringList &frameOrigins);
    /// The top-level page's address changed.
    void pageUrlChanged(const QString &url);
    void scriptFinished(int requestId, bool ok, const QVariant &result);

private:
    QCoro::Task<> runForQml(int requestId, QString script);
};
