#pragma once

#include "state/media_session.h"

#include <QObject>
#include <QPointer>

class LivePlayerController;

/// The live player as the desktop's media session, through the player's
/// public actions only: claimed while a channel plays, released when the
/// player goes. Next and Previous switch channels, play and pause are the
/// player's pause.
class LiveMediaSession : public QObject, public MediaSession {
    Q_OBJECT
public:
    /// hub: where the session is claimed; MediaSessions::instance() when null.
    explicit LiveMediaSession(LivePlayerController *controller, MediaSessions *hub = nullptr);
    ~LiveMediaSession() override;

    Metadata mediaMetadata() const override;
    bool mediaPlaying() const override;
    bool mediaCanGoNext() const override;
    bool mediaCanGoPrevious() const override { return mediaCanGoNext(); }
    void mediaCommand(Command command) override;

private:
    void sync();
    void release();
    MediaSessions *hub() const;

    QPointer<LivePlayerController> m_controller;
    QPointer<MediaSessions> m_hub;
    bool m_claimed = false;
};
