/*
 * Presents the film player to the desktop as a media session. A change of state or address in the
 * controller runs sync(), which decides whether the session is active; metadata and commands are
 * then answered from the controller. The playing flag is kept here: claiming sets it, and it flips
 * when the player takes the Space key.
 */
#include "ui/screens/player/player_media_session.h"

#include "ui/screens/player/player_controller.h"

#include <QFileInfo>
#include <QUrl>

PlayerMediaSession::PlayerMediaSession(PlayerController *controller, MediaSessions *hub)
    : ClaimedMediaSession(controller, hub), m_controller(controller)
{
    connect(controller, &PlayerController::stateChanged, this, &PlayerMediaSession::sync);
    connect(controller, &PlayerController::urlChanged, this, &PlayerMediaSession::sync);
    connect(controller, &PlayerController::leaveRequested, this, [this] { release(); });
    // The controller may already be playing, and no signal would report that again.
    sync();
}

void PlayerMediaSession::sync()
{
    // The page is there and has something to play once the watched poll runs.
    setActive(m_controller && m_controller->hasVideo() && m_controller->watchedPollRunning());
}

MediaSession::Metadata PlayerMediaSession::mediaMetadata() const
{
    Metadata m;
    // The QPointer turns null once the controller is destroyed, which leaves empty metadata.
    if (!m_controller)
        return m;
    const QUrl url(m_controller->url());
    // A downloaded file: its registry entry names the film and the episode.
    if (url.isLocalFile() && m_controller->downloadManager()) {
        const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
        for (const DownloadEntry &e : m_controller->downloadManager()->entries()) {
            // Both sides are made absolute, so a relative and an absolute spelling of one file
            // match.
            if (QFileInfo(e.savePath).absoluteFilePath() != path)
                continue;
            m.title = e.movieTitle;
            // Season 2 and episode 5 give "С2 Э5"; with either missing the subtitle stays empty.
            if (e.season && e.episode)
                m.subtitle = QStringLiteral("С%1 Э%2").arg(*e.season, *e.episode);
            m.artUrl = e.poster.value_or(QString());
            return m;
        }
    }
    const std::optional<MovieDto> movie =
        m_controller->appViewModel() ? m_controller->appViewModel()->selectedMovie() : std::nullopt;
    if (movie) {
        m.title = movie->title;
        m.artUrl = movie->poster.value_or(QString());
    } else if (url.isLocalFile()) {
        // Only the last suffix goes: "Film.2020.mkv" gives "Film.2020".
        m.title = QFileInfo(url.toLocalFile()).completeBaseName();
    } else {
        m.title = m_controller->title();
    }
    return m;
}

void PlayerMediaSession::mediaCommand(Command command)
{
    if (!m_controller || !claimed())
        return;
    const auto toggle = [this] {
        // The flag flips only when the player took the key, so a refused one leaves the reported
        // state alone.
        if (m_controller->handleKey(Qt::Key_Space)) {
            m_playing = !m_playing;
            if (MediaSessions *h = hub())
                h->update(this);
        }
    };
    switch (command) {
    case Command::playPause:
        toggle();
        break;
    case Command::play:
        // Space is a toggle: sent while already playing, it would pause.
        if (!m_playing)
            toggle();
        break;
    case Command::pause:
        if (m_playing)
            toggle();
        break;
    case Command::stop:
        m_controller->leave();
        break;
    // The film player has no key for another episode.
    case Command::next:
    case Command::previous:
        break;
    }
}
