#pragma once

#include "state/media_session.h"

#include <QPointer>

class PlayerController;

/// The film player as the desktop's media session: claimed while a page
/// plays (a stream or a downloaded file), released when the player leaves.
/// Play and pause are the player's Space key, stop is leaving the player.
class PlayerMediaSession : public ClaimedMediaSession {
    Q_OBJECT
public:
    explicit PlayerMediaSession(PlayerController *controller, MediaSessions *hub = nullptr);

    Metadata mediaMetadata() const override;
    bool mediaPlaying() const override { return m_playing; }
    void mediaCommand(Command command) override;

private:
    void sync();
    void onClaimed() override { m_playing = true; }

    QPointer<PlayerController> m_controller;
    bool m_playing = false;
};
