/*
 * Keeps the desktop's media session in step with the live player and turns its commands into
 * player actions. Changes of the player or its guide run sync(), which makes the session active
 * while there is a stream address. Metadata and state are read from the controller on request, and
 * commands are dropped unless the session holds the claim. A request to leave the player releases
 * it.
 */
#include "ui/screens/nativeplayer/live_media_session.h"

#include "ui/screens/nativeplayer/live_player_controller.h"

LiveMediaSession::LiveMediaSession(LivePlayerController *controller, MediaSessions *hub)
    : ClaimedMediaSession(controller, hub), m_controller(controller)
{
    connect(controller, &LivePlayerController::changed, this, &LiveMediaSession::sync);
    connect(controller, &LivePlayerController::guideChanged, this, &LiveMediaSession::sync);
    connect(controller, &LivePlayerController::leaveRequested, this, [this] { release(); });
    sync();
}

void LiveMediaSession::sync()
{
    setActive(m_controller && !m_controller->viewUrl().isEmpty());
}

MediaSession::Metadata LiveMediaSession::mediaMetadata() const
{
    Metadata m;
    if (m_controller) {
        m.title = m_controller->title();
        m.subtitle = m_controller->statusText();
        if (m_controller->channel())
            m.artUrl = m_controller->channel()->logo;
    }
    return m;
}

bool LiveMediaSession::mediaPlaying() const
{
    return m_controller && !m_controller->paused();
}

// Also answers for Previous; a single channel leaves nothing to switch to.
bool LiveMediaSession::mediaCanGoNext() const
{
    return m_controller && m_controller->hasChannelList() && m_controller->channelCount() > 1;
}

void LiveMediaSession::mediaCommand(Command command)
{
    if (!m_controller || !claimed())
        return;
    switch (command) {
    case Command::playPause:
        m_controller->togglePause();
        break;
    // The player offers only a toggle, so play and pause look at the state first. A second play
    // would otherwise pause the picture.
    case Command::play:
        if (m_controller->paused())
            m_controller->togglePause();
        break;
    case Command::pause:
        if (!m_controller->paused())
            m_controller->togglePause();
        break;
    case Command::stop:
        m_controller->leave();
        break;
    case Command::next:
        if (mediaCanGoNext())
            m_controller->nextChannel();
        break;
    case Command::previous:
        if (mediaCanGoNext())
            m_controller->prevChannel();
        break;
    }
}
