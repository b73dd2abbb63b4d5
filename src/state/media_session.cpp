/*
 * Tracks which player the desktop controls through one raw pointer to the current session, which
 * the last claim wins, and lets a player session claim and release it as it becomes active or
 * inactive.
 */
#include "state/media_session.h"

namespace {
MediaSessions *g_hub = nullptr;
}

MediaSessions::MediaSessions(QObject *parent) : QObject(parent) { }

MediaSessions::~MediaSessions()
{
    if (g_hub == this)
        g_hub = nullptr;
}

MediaSessions *MediaSessions::instance()
{
    return g_hub;
}

void MediaSessions::install(MediaSessions *hub)
{
    g_hub = hub;
}

void MediaSessions::claim(MediaSession *session)
{
    if (!session)
        return;
    if (m_current == session) {
        Q_EMIT stateChanged();
        return;
    }
    m_current = session;
    Q_EMIT currentChanged();
}

void MediaSessions::release(MediaSession *session)
{
    // A player that was already replaced may release late; that must not take the place from its
    // successor.
    if (!session || m_current != session)
        return;
    m_current = nullptr;
    Q_EMIT currentChanged();
}

void MediaSessions::update(MediaSession *session)
{
    if (session && session == m_current)
        Q_EMIT stateChanged();
}

ClaimedMediaSession::ClaimedMediaSession(QObject *player, MediaSessions *hub) : QObject(player), m_hub(hub) { }

ClaimedMediaSession::~ClaimedMediaSession()
{
    // The hub keeps a plain pointer, which would dangle if a claimed session went without
    // releasing.
    release();
}

MediaSessions *ClaimedMediaSession::hub() const
{
    return m_hub ? m_hub.data() : MediaSessions::instance();
}

void ClaimedMediaSession::setActive(bool active)
{
    MediaSessions *h = hub();
    if (active && !m_claimed) {
        // Flag and hook come first, because claim() emits and listeners may query the session at
        // once.
        m_claimed = true;
        onClaimed();
        if (h)
            h->claim(this);
    } else if (!active && m_claimed) {
        m_claimed = false;
        if (h)
            h->release(this);
    } else if (m_claimed && h) {
        h->update(this);
    }
}
