#include "ui/screens/nativeplayer/live_media_session.h"

#include "ui/screens/nativeplayer/live_player_controller.h"

LiveMediaSession::LiveMediaSession(LivePlayerController *controller, MediaSessions *hub)
    : QObject(controller), m_controller(controller), m_hub(hub)
{
    connect(controller, &LivePlayerController::changed, this, &LiveMediaSession::sync);
    connect(controller, &LivePlayerController::guideChanged, this, &LiveMediaSession::sync);
    connect(controller, &LivePlayerController::leaveRequested, this, &LiveMediaSession::release);
    sync();
}

LiveMediaSession::~LiveMediaSession()
{
    release();
}

MediaSessions *LiveMediaSession::hub() const
{
    return m_hub ? m_hub.data() : MediaSessions::instance();
}

void LiveMediaSession::sync()
{
    const bool active = m_controller && !m_controller->viewUrl().isEmpty();
    if (active && !m_claimed) {
        m_claimed = true;
        if (MediaSessions *h = hub())
            h->claim(this);
    } else if (!active && m_claimed) {
        release();
    } else if (m_claimed) {
        if (MediaSessions *h = hub())
            h->update(this);
    }
}

void LiveMediaSession::release()
{
    if (!m_claimed)
        return;
    m_claimed = false;
    if (MediaSessions *h = hub())
        h->release(this);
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

bool LiveMediaSession::mediaCanGoNext() const
{
    return m_controller && m_controller->hasChannelList() && m_controller->channelCount() > 1;
}

void LiveMediaSession::mediaCommand(Command command)
{
    if (!m_controller || !m_claimed)
        return;
    switch (command) {
    case Command::playPause: m_controller->togglePause(); break;
    case Command::play: if (m_controller->paused()) m_controller->togglePause(); break;
    case Command::pause: if (!m_controller->paused()) m_controller->togglePause(); break;
    case Command::stop: m_controller->leave(); break;
    case Command::next: if (mediaCanGoNext()) m_controller->nextChannel(); break;
    case Command::previous: if (mediaCanGoNext()) m_controller->prevChannel(); break;
    }
}
