#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

/// Who may drive the player's message bridge. Pages post to the host from
/// the top document; frames reach it through the frame relay, which names
/// the origin of every frame a message passed (innermost first). A message
/// counts only while the top-level page is on a trusted host and, when it
/// came through the relay, only when every frame it passed is on one too.
/// Trusted hosts are the player pages host of the configuration and the
/// host of the screen's own watch address (built from the service's
/// configuration); their sub-domains count as well.
class BridgePolicy {
public:
    /// A posted value with the relay's envelope taken off.
    struct Message {
        QJsonValue value;
        /// The origins of the frames it passed; empty for the top page's own.
        QStringList frameOrigins;
        /// The envelope was there but unreadable: never trusted.
        bool malformed = false;
    };

    /// Trusts the configured player pages host and the watch address's host.
    explicit BridgePolicy(const QString &watchUrl = QString());

    static Message unwrap(const QJsonValue &posted);
    /// The page's player data as the poll reads it: a record that came from
    /// a frame names the frames in "__vyxRelayedFrom".
    static Message unwrapData(const QJsonValue &data);

    /// True for an http(s) address or origin on a trusted host.
    bool trusts(const QString &urlOrOrigin) const;
    /// Whether a message posted while the top-level page is at topUrl counts.
    bool accepts(const QString &topUrl, const Message &message) const;

    /// What a page's request for a new window does: nothing, except that a
    /// link the user activated opens in the desktop browser (http(s) only).
    static bool opensInDesktopBrowser(const QUrl &url, bool userInitiated);

private:
    QStringList m_hosts;
};
