#pragma once

#include "player/desktop_player_handle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <optional>

/// A page without a browser: it records the scripts it is asked to run and
/// answers the page-data script with the text it was given. Drives the
/// player controller from the command line and in tests.
class ScriptedPlayerPage : public DesktopPlayerHandle {
    Q_OBJECT
public:
    using DesktopPlayerHandle::DesktopPlayerHandle;

    QCoro::Task<std::optional<QJsonValue>> executeScript(QString script) override;

    /// The next answers of the page-data script: a text, or none for no result.
    void setPageData(std::optional<QString> text) { m_pageData = std::move(text); }
    /// The next answers of the playback script (the main video's state as JSON text).
    void setPlayback(std::optional<QString> text) { m_playback = std::move(text); }
    /// Scripts fail with this message while it is set.
    void setFailure(std::optional<QString> message) { m_failure = std::move(message); }
    /// Posts a value as the page would.
    void post(const QJsonValue &value) { deliverPosted(value); }
    /// Posts a value as a frame of that origin would, through the relay.
    void postFrom(const QString &origin, const QJsonValue &value)
    {
        deliverPosted(QJsonObject{{QStringLiteral("__vyxRelayedFrom"), QJsonArray{origin}}, {QStringLiteral("message"), value}});
    }
    /// The top-level page moved to url.
    void navigate(const QString &url) { Q_EMIT pageUrlChanged(url); }

    QStringList scripts() const { return m_scripts; }
    /// The command words among the scripts run so far, in order.
    QStringList commands() const;
    void clear() { m_scripts.clear(); }

private:
    QStringList m_scripts;
    std::optional<QString> m_pageData;
    std::optional<QString> m_playback;
    std::optional<QString> m_failure;
};
