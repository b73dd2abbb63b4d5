#pragma once

#include "state/media_session.h"

#include <QObject>
#include <QPointer>

class PlayerController;

/// The film player as the desktop's media session: claimed while a page
/// plays (a stream or a downloaded file), released when the player leaves.
/// Play and pause are the player's Space key, stop is leaving the player.
class PlayerMediaSession : public QObject, public MediaSession {
    Q_OBJECT
public:
    /// hub: where the session is claimed; MediaSessions::instance() when null.
    explicit PlayerMediaSession(PlayerController *controller, MediaSessions *hub = nullptr);
    ~PlayerMediaSession() override;

    Metadata mediaMetadata() const override;
    bool mediaPlaying() const override { return m_playing; }
    void mediaCommand(Command command) override;

private:
    void sync();
    void release();
    MediaSessions *hub() const;

    QPointer<PlayerController> m_controller;
    QPointer<MediaSessions> m_hub;
    bool m_claimed = false;
    bool m_playing = false;
};
