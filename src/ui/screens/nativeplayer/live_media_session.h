#pragma once

#include "state/media_session.h"

#include <QPointer>

class LivePlayerController;

/// The live player as the desktop's media session, through the player's
/// public actions only: claimed while a channel plays, released when the
/// player goes. Next and Previous switch channels, play and pause are the
/// player's pause.
class LiveMediaSession : public ClaimedMediaSession {
    Q_OBJECT
public:
    explicit LiveMediaSession(LivePlayerController *controller, MediaSessions *hub = nullptr);

    Metadata mediaMetadata() const override;
    bool mediaPlaying() const override;
    bool mediaCanGoNext() const override;
    bool mediaCanGoPrevious() const override { return mediaCanGoNext(); }
    void mediaCommand(Command command) override;

private:
    void sync();

    QPointer<LivePlayerController> m_controller;
};
