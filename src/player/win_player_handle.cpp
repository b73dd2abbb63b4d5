/*
 * Adapts a browser view to the common player handle: messages and address changes of the page are
 * passed on as signals, and script results come back as decoded JSON values.
 */
#include "player/win_player_handle.h"

#include "player/browser_view.h"

#include <QJsonArray>
#include <QJsonDocument>

WinPlayerHandle::WinPlayerHandle(BrowserView *view, QObject *parent) : DesktopPlayerHandle(parent), m_view(view)
{
    connect(view, &BrowserView::webMessageReceived, this, &WinPlayerHandle::deliverPosted);
    connect(view, &BrowserView::urlChanged, this, &DesktopPlayerHandle::pageUrlChanged);
}

QCoro::Task<std::optional<QJsonValue>> WinPlayerHandle::executeScript(QString script)
{
    if (!m_view)
        co_return std::nullopt;
    const std::optional<QString> json = co_await m_view->executeScript(script);
    if (!json)
        co_return std::nullopt;
    // Wrapped so that scalars ("\"text\"", "3", "null") decode as well.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + json->toUtf8() + "]");
    // Text that is not exactly one JSON value gives a null QJsonValue; nullopt is kept for a
    // missing view or a missing result.
    if (!doc.isArray() || doc.array().size() != 1)
        co_return QJsonValue();
    co_return doc.array().at(0);
}
