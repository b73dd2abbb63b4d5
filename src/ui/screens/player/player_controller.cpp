/*
 * Runs the playing of a film on a web page or from a local file: it turns keys into page commands,
 * obeys the page's messages and keeps the viewer's place. A repeated poll reads which item is
 * playing, marks it watched and hands it to trackItem(); the playback state read next goes to
 * handlePlayback(), which saves, retries the resume seek and offers the next episode. Nothing is
 * saved until m_item is set. Messages and polled data pass BridgePolicy first. Coroutines hold the
 * controller through a QPointer, since it may be destroyed while they wait.
 */
#include "ui/screens/player/player_controller.h"
#include "ui/screens/player/player_media_session.h"

#include "core/app_config.h"
#include "data/db/app_database.h"
#include "data/downloads/movie_download_manager.h"
#include "data/repository/main_repository.h"
#include "player/bridge_policy.h"
#include "player/desktop_player_handle.h"
#include "player/watch_url.h"
#include "state/app_view_model.h"
#include "ui/screens/player/player_timer.h"
#include "player/fullscreen_window.h"
#include "player/window_fullscreen.h"
#include "ui/screens/player/window_key_filter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>
#include <cmath>
#include <tuple>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayerScreen, "vyx.player")

namespace {

// The member of a page message that tells its kind.
const QString kVyx = QStringLiteral("vyx");

// Any JSON text, scalars included: QJsonDocument only reads arrays and objects.
std::optional<QJsonValue> parseAnyJson(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    // The text is read inside brackets, so the array must hold exactly one value: an empty text
    // gives none and "1,2" gives two, and both are turned down.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

// The text of a member as the page meant it; none for a missing or null member.
std::optional<QString> textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers lose their fraction, so a season sent as 3 or 3.0 gives the same text "3"
        // as one sent as a string, and items compare equal.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        // Seventeen significant digits are enough to tell any two doubles apart.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    default:
        return std::nullopt;
    }
}

// The film ("collapse_id", else "collapseId"), season and episode a page record names.
std::tuple<QString, std::optional<QString>, std::optional<QString>> partOf(const QJsonObject &record)
{
    QJsonValue idValue = record.value(QStringLiteral("collapse_id"));
    // Only a missing or null member falls back to the second spelling; an empty string is kept and
    // later counts as no film.
    if (idValue.isUndefined() || idValue.isNull())
        idValue = record.value(QStringLiteral("collapseId"));
    return {textOf(idValue).value_or(QString()), textOf(record.value(QStringLiteral("season"))),
            textOf(record.value(QStringLiteral("episode")))};
}

// A page may send a missing value as the word "null", so that text counts as absent too.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty() && *text != QLatin1String("null");
}

// A coroutine of its own: a capturing lambda's state would not outlive its first suspension.
QCoro::Task<std::optional<DownloadEntry>> startExternal(QPointer<MovieDownloadManager> manager,
                                                        PlayerController::DownloadRequest r)
{
    // The exception comes out where startDownload() awaits the task, and is shown to the user
    // there.
    if (!manager)
        throw std::runtime_error("the download engine is gone");
    QCoro::Task<std::optional<DownloadEntry>> started =
        manager->startExternalUrlWithSaveDialog(r.url, r.movieId, r.title, r.poster, r.referer, r.cookies, r.fileName);
    co_return co_await std::move(started);
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

PlayerController::PlayerController(QObject *parent)
    : ScreenController(parent), m_watchedTimer(new PlayerTimer(this)),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }), m_countdownTimer(new PlayerTimer(this))
{
    // The desktop's media controls follow this player.
    new PlayerMediaSession(this);
}

PlayerController::~PlayerController()
{
    // Closing the screen by any path keeps the place.
    saveNow();
    m_watchedTimer->stop();
    m_countdownTimer->stop();
    disconnect(m_messageSubscription);
    // Leaving the screen never leaves the window in full screen. The page goes
    // with the screen, so only the window needs switching back.
    if (m_windowSeam) {
        // An exception that left a destructor would end the program, so it is logged here.
        try {
            if (m_windowSeam->isFullScreen())
                m_windowSeam->setFullScreen(false);
        } catch (const std::exception &e) {
            qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen exit FS: ") + errorText(e);
        }
    }
    delete m_keyFilter;
}

// m_item is left alone: when the next poll names another item, trackItem() still saves the old
// one's place.
void PlayerController::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    // The old page's address must not be judged against the new site. Until the view reports its
    // address, m_url stands in for it.
    m_pageUrl.clear();
    // The film named by the old page would otherwise make handleBridgeMessage() turn down marks
    // from the new one.
    m_playedCollapseId.reset();
    Q_EMIT urlChanged();
    if (m_handle)
        restartWatchedPoll();
}

bool PlayerController::hasVideo() const
{
    return !m_url.trimmed().isEmpty();
}

QString PlayerController::title() const
{
    return hasVideo() ? QStringLiteral("Плеер") : QStringLiteral("Ссылка на видео не указана");
}

bool PlayerController::watchedPollRunning() const
{
    return m_watchedTimer->isActive();
}

void PlayerController::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    delete m_keyFilter;
    m_keyFilter = nullptr;
    // Only the seam made here is dropped; one given through setWindowSeam() stays. It is cleared
    // before the object is deleted, so m_windowSeam is not left pointing at it.
    if (m_ownWindow && m_windowSeam == m_ownWindow)
        m_windowSeam = nullptr;
    delete m_ownWindow;
    m_ownWindow = nullptr;
    m_window = window;
    if (window) {
        m_ownWindow = new WindowFullscreen(window, this);
        setWindowSeam(m_ownWindow);
        // The filter's function may be called when the controller is gone; the key then counts as
        // not handled.
        QPointer<PlayerController> self(this);
        m_keyFilter =
            new WindowKeyFilter(window, [self](int key, bool autoRepeat) { return self && self->handleKey(key, autoRepeat); });
    }
    Q_EMIT windowChanged();
}

void PlayerController::setWindowSeam(FullScreenWindow *window)
{
    // The old window's signals would otherwise go on changing the full screen flag.
    if (m_windowSeam)
        disconnect(m_windowSeam, nullptr, this, nullptr);
    m_windowSeam = window;
    if (!window)
        return;
    connect(window, &FullScreenWindow::fullScreenEntered, this, [this] { setOsFullscreen(true); });
    connect(window, &FullScreenWindow::fullScreenLeft, this, [this] { setOsFullscreen(false); });
}

// The controller takes over the timer and deletes the old one, which is why the same timer given
// again is ignored. A running poll goes on with the new timer.
void PlayerController::setTimer(PlayerTimer *timer)
{
    if (!timer || timer == m_watchedTimer)
        return;
    const bool running = m_watchedTimer->isActive();
    delete m_watchedTimer;
    timer->setParent(this);
    m_watchedTimer = timer;
    if (running)
        restartWatchedPoll();
}

// The stored function holds the repository through a QPointer, so a mark made after the repository
// is gone does nothing. No repository also means no position database.
void PlayerController::repositorySet(MainRepository *)
{
    setPositionDatabase(m_repository ? &m_repository->database() : nullptr);
    QPointer<MainRepository> r(m_repository);
    m_markWatched = [r](const QString &collapseId, const SeasonAndEpisode &seasonAndEpisode) {
        if (r)
            r->markAsWatchedByCollapseId(collapseId, seasonAndEpisode);
    };
}

void PlayerController::appViewModelSet(AppViewModel *)
{
    QPointer<AppViewModel> state(m_appViewModel);
    m_selectedMovie = [state]() -> std::optional<MovieDto> { return state ? state->selectedMovie() : std::nullopt; };
}

void PlayerController::downloadManagerSet(MovieDownloadManager *)
{
    QPointer<MovieDownloadManager> m(m_downloadManager);
    m_startDownload = [m](DownloadRequest r) { return startExternal(m, std::move(r)); };
}

void PlayerController::setHandle(QObject *handle)
{
    // An object of another type becomes null here, which detaches the view and stops the poll.
    setHandle(qobject_cast<DesktopPlayerHandle *>(handle));
}

// The old view's connections go first, so its late messages cannot reach the player. Its page
// address goes as well, since the new view has yet to report one.
void PlayerController::setHandle(DesktopPlayerHandle *handle)
{
    disconnect(m_messageSubscription);
    disconnect(m_pageUrlSubscription);
    m_handle = handle;
    m_pageUrl.clear();
    if (handle) {
        m_messageSubscription =
            connect(handle, &DesktopPlayerHandle::bridgeMessage, this, &PlayerController::handleBridgeMessage);
        m_pageUrlSubscription = connect(handle, &DesktopPlayerHandle::pageUrlChanged, this, &PlayerController::setPageUrl);
    }
    restartWatchedPoll();
}

// The timer is stopped first and starts again only with both a view and an address. The first poll
// runs at once instead of after a full interval, and stateChanged goes out only if the running
// state differs in the end.
void PlayerController::restartWatchedPoll()
{
    const bool wasRunning = m_watchedTimer->isActive();
    m_watchedTimer->stop();
    if (m_handle && hasVideo()) {
        QPointer<PlayerController> self(this);
        m_watchedTimer->start(kWatchedPollMs, [self] {
            if (self)
                self->pollWatched();
        });
        pollWatched();
    }
    if (wasRunning != m_watchedTimer->isActive())
        Q_EMIT stateChanged();
}

// True means the key was used up. The order matters: the offer and the resume message take OK
// before the page does, and Escape is looked at before the checks for video and ads, so the viewer
// can always get out.
bool PlayerController::handleKey(int key, bool autoRepeat)
{
    // A held key acts once; its repeats are left unhandled.
    if (autoRepeat)
        return false;
    // The next-episode offer and the resume message take their keys first.
    if (m_nextOffer) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select) {
            playNextOffer();
            return true;
        }
        if (key == Qt::Key_Escape || key == Qt::Key_Back) {
            cancelNextOffer();
            return true;
        }
    }
    // Key 0 starts over only while the resume message is up.
    if (!m_resumeMessage.isEmpty()
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select || key == Qt::Key_0)) {
        startOver();
        return true;
    }
    if (key == Qt::Key_Escape || key == Qt::Key_Back) {
        handleEscape();
        return true;
    }
    // During an ad the keys below are left unhandled, so no command reaches the page from them.
    if (!hasVideo() || m_adActive)
        return false;
    switch (key) {
    case Qt::Key_Left:
        sendCommand(QStringLiteral("left"));
        return true;
    case Qt::Key_Right:
        sendCommand(QStringLiteral("right"));
        return true;
    case Qt::Key_Up:
        sendCommand(QStringLiteral("up"));
        return true;
    case Qt::Key_Down:
        sendCommand(QStringLiteral("down"));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        sendCommand(QStringLiteral("ok"));
        return true;
    case Qt::Key_Space:
        sendCommand(QStringLiteral("media"));
        return true;
    case Qt::Key_F:
    case Qt::Key_F11:
        toggleFullscreen();
        return true;
    default:
        return false;
    }
}

// Each press undoes one layer: first the page's controls, then full screen, then the screen
// itself.
void PlayerController::handleEscape()
{
    if (m_controlsActive) {
        sendCommand(QStringLiteral("back"));
        return;
    }
    // The window and the flag can disagree, for instance after a call to the window failed, so
    // either one is enough.
    if (windowIsFullScreen() || m_osFullscreen) {
        exitFullscreen();
        return;
    }
    leave();
}

// The destructor saves again, but saveNow() skips a place that has already been written.
void PlayerController::leave()
{
    saveNow();
    exitFullscreen();
    Q_EMIT leaveRequested();
}

bool PlayerController::windowIsFullScreen() const
{
    if (!m_windowSeam)
        return false;
    try {
        return m_windowSeam->isFullScreen();
    } catch (const std::exception &) {
        return false;
    }
}

void PlayerController::enterFullscreen()
{
    try {
        if (m_windowSeam && !m_windowSeam->isFullScreen())
            m_windowSeam->setFullScreen(true);
        // Inside the try, so the flag stays off if the window fails to switch. Without a window
        // the flag is set all the same.
        setOsFullscreen(true);
    } catch (const std::exception &e) {
        qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen enter FS: ") + errorText(e);
    }
}

// The page's script is started but not awaited, so the window switches back without waiting for
// the page.
void PlayerController::exitFullscreen()
{
    try {
        // The page's own full screen goes first; its failure does not matter.
        if (m_handle)
            runCommand(m_handle, exitHtmlFullscreenScript());
        if (m_windowSeam && m_windowSeam->isFullScreen())
            m_windowSeam->setFullScreen(false);
    } catch (const std::exception &e) {
        qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen exit FS: ") + errorText(e);
    }
    // Outside the try, so the flag is cleared even if the window throws.
    setOsFullscreen(false);
}

void PlayerController::toggleFullscreen()
{
    if (m_osFullscreen)
        exitFullscreen();
    else
        enterFullscreen();
}

void PlayerController::htmlFullscreenChanged(bool value)
{
    qCInfo(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen: HTML fullscreen → ")
            + (value ? QStringLiteral("true") : QStringLiteral("false"));
    // Leaving counts only while the flag is on, so a report that comes after exitFullscreen() has
    // finished does not run it again.
    if (value)
        enterFullscreen();
    else if (m_osFullscreen)
        exitFullscreen();
}

void PlayerController::syncFullscreenFlag()
{
    if (!m_windowSeam)
        return;
    try {
        setOsFullscreen(m_windowSeam->isFullScreen());
    } catch (const std::exception &) { }
}

// The window's signals and the enter and exit calls both come here; the check keeps one switch
// from being announced twice.
void PlayerController::setOsFullscreen(bool on)
{
    if (on == m_osFullscreen)
        return;
    m_osFullscreen = on;
    Q_EMIT stateChanged();
}

void PlayerController::setControlsActive(bool on)
{
    if (on == m_controlsActive)
        return;
    m_controlsActive = on;
    Q_EMIT stateChanged();
}

void PlayerController::setAdActive(bool on)
{
    if (on == m_adActive)
        return;
    m_adActive = on;
    Q_EMIT stateChanged();
}

// The word is put between quotes as it is, so it has to be a plain word without quotes. The
// optional call does nothing on a page that lacks the function.
QString PlayerController::commandScript(const QString &word)
{
    return QStringLiteral("window.__davEzCommand?.('") + word + QStringLiteral("')");
}

// A page without the function gives the text "null", which pollWatched() reads as no player data.
QString PlayerController::pageDataScript()
{
    return QStringLiteral(
        "(function () { try { return JSON.stringify(_VYX_app_injected_API.fetchData()); } catch (e) { return 'null'; } })()");
}

// Each way of leaving has its own try, so one that fails does not keep the others from running.
QString PlayerController::exitHtmlFullscreenScript()
{
    return QStringLiteral(
        "(function () {"
        " try { if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen(); } catch (e) {}"
        " try { if (document.webkitFullscreenElement && document.webkitExitFullscreen) document.webkitExitFullscreen(); } catch "
        "(e) {}"
        " try { var v = document.getElementsByTagName('video')[0];"
        " if (v && v.webkitDisplayingFullscreen && v.webkitExitFullscreen) v.webkitExitFullscreen(); } catch (e) {}"
        " return true; })()");
}

void PlayerController::sendCommand(const QString &word)
{
    if (!m_handle)
        return;
    runCommand(m_handle, commandScript(word));
}

// The arguments are taken by value because the coroutine may outlive the caller's. Callers drop
// the task, so a failure is logged here or nobody would see it.
QCoro::Task<> PlayerController::runCommand(QPointer<DesktopPlayerHandle> handle, QString script)
{
    try {
        if (handle) {
            QCoro::Task<std::optional<QJsonValue>> run = handle->executeScript(script);
            co_await std::move(run);
        }
    } catch (const std::exception &e) {
        qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen script: ") + errorText(e);
    }
}

// Each round takes off one layer of text, up to three: a record encoded twice is reached after two
// rounds. A text still left after the third, or any other value that is not a record, gives none.
std::optional<QJsonObject> PlayerController::decodeMessage(const QJsonValue &message)
{
    QJsonValue value = message;
    for (int decodings = 0;; ++decodings) {
        if (value.isObject())
            return value.toObject();
        if (!value.isString() || decodings == 3)
            return std::nullopt;
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        const std::optional<QJsonValue> decoded = parseAnyJson(text);
        if (!decoded)
            return std::nullopt;
        value = *decoded;
    }
}

void PlayerController::handleWebMessage(const QJsonValue &message)
{
    handleBridgeMessage(message, {});
}

// True only for a message that was accepted, understood and acted on. The origins are those of the
// frames it came through.
bool PlayerController::handleBridgeMessage(const QJsonValue &message, const QStringList &frameOrigins)
{
    // Another site in the view, or a frame of one, must not drive the player.
    const QString page = m_pageUrl.isEmpty() ? m_url : m_pageUrl;
    if (!BridgePolicy(m_url).accepts(page, {message, frameOrigins, false})) {
        qCDebug(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen: message ignored from ")
                + (frameOrigins.isEmpty() ? page : frameOrigins.join(QStringLiteral(" < ")));
        return false;
    }
    const std::optional<QJsonObject> record = decodeMessage(message);
    if (!record)
        return false;
    const QString kind = textOf(record->value(kVyx)).value_or(QString());
    if (kind == QLatin1String("toggleFullscreen")) {
        toggleFullscreen();
    } else if (kind == QLatin1String("controls")) {
        // Only a JSON true switches this on; a missing member or the text "true" counts as off.
        setControlsActive(record->value(QStringLiteral("active")) == QJsonValue(true));
    } else if (kind == QLatin1String("ad")) {
        setAdActive(record->value(QStringLiteral("active")) == QJsonValue(true));
    } else if (kind == QLatin1String("escape")) {
        handleEscape();
    } else if (kind == QLatin1String("watched")) {
        // Once the page said which film it plays, a mark for another is no player's.
        if (m_playedCollapseId && collapseIdOf(*record) != *m_playedCollapseId)
            return false;
        markFromPlayerData(*record);
    } else if (kind == QLatin1String("htmlFullscreen")) {
        const QJsonValue v = record->value(QStringLiteral("value"));
        // Here the text "true" is accepted as well as the JSON value.
        const bool on = v == QJsonValue(true) || textOf(v) == QStringLiteral("true");
        qCInfo(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen: embed fullscreen message → ")
                + (on ? QStringLiteral("true") : QStringLiteral("false"));
        if (on)
            enterFullscreen();
        else
            exitFullscreen();
    } else {
        return false;
    }
    return true;
}

QString PlayerController::collapseIdOf(const QJsonObject &record)
{
    return std::get<0>(partOf(record));
}

// One poll has two waits: first the player data, which sets the item, then the playback state,
// which is meaningful only for that item. An exception from either ends this poll alone; the timer
// brings the next one.
QCoro::Task<> PlayerController::pollWatched()
{
    QPointer<PlayerController> self(this);
    QPointer<DesktopPlayerHandle> handle = m_handle;
    if (!handle || !hasVideo())
        co_return;
    try {
        const QString script = pageDataScript();
        QCoro::Task<std::optional<QJsonValue>> run = handle->executeScript(script);
        const std::optional<QJsonValue> result = co_await std::move(run);
        // The controller may have been destroyed during the wait, so from here on its members are
        // reached only through self, after this check.
        if (!self || !result)
            co_return;
        QString text = textOf(*result).value_or(QStringLiteral("null")).trimmed();
        // The script already returns JSON as text, so the view may hand it over quoted once more;
        // that one layer is taken off here.
        if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
            const std::optional<QJsonValue> unquoted = parseAnyJson(text);
            if (!unquoted || !unquoted->isString())
                throw std::runtime_error("FormatException: not a JSON text: " + text.toStdString());
            text = unquoted->toString().trimmed();
        }
        if (!text.isEmpty() && text != QLatin1String("null")) {
            const std::optional<QJsonValue> data = parseAnyJson(text);
            if (!data)
                throw std::runtime_error("FormatException: not JSON: " + text.toStdString());
            // Data from another site, or from a frame of one, is no player's.
            const QString page = self->m_pageUrl.isEmpty() ? self->m_url : self->m_pageUrl;
            const BridgePolicy::Message asPosted = BridgePolicy::unwrapData(*data);
            // Leaving here also skips the playback read, so a foreign page's video is not saved
            // under the item known so far.
            if (!BridgePolicy(self->m_url).accepts(page, asPosted))
                co_return;
            if (asPosted.value.isObject()) {
                const QJsonObject record = asPosted.value.toObject();
                // A record without a film leaves the film named earlier in force.
                if (const QString played = collapseIdOf(record); !played.isEmpty())
                    self->m_playedCollapseId = played;
                self->markFromPlayerData(record);
                self->trackItem(record);
            }
        } else if (const std::optional<QJsonObject> own = self->downloadedItem()) {
            // A downloaded file has no player data; the registry knows what it is.
            self->trackItem(*own);
        }
        // An item from an earlier poll still counts, even if this poll brought no data. With none
        // at all there is nothing to save a place for.
        if (!self->m_item)
            co_return;
        // The main video's state, for the item just read.
        const QString probe = playbackScript();
        QCoro::Task<std::optional<QJsonValue>> read = handle->executeScript(probe);
        const std::optional<QJsonValue> state = co_await std::move(read);
        if (!self || !state)
            co_return;
        QString stateText = textOf(*state).value_or(QString()).trimmed();
        const std::optional<QJsonValue> parsed = parseAnyJson(stateText);
        if (!parsed || !parsed->isObject())
            co_return;
        const QJsonObject o = parsed->toObject();
        Playback playback;
        // A missing or null number becomes -1, which handlePlayback() turns down. That covers a
        // video whose length is still unknown: its duration is NaN, and JSON writes that as null.
        playback.position = o.value(QStringLiteral("position")).toDouble(-1);
        playback.duration = o.value(QStringLiteral("duration")).toDouble(-1);
        playback.paused = o.value(QStringLiteral("paused")).toBool();
        playback.ended = o.value(QStringLiteral("ended")).toBool();
        self->handlePlayback(playback);
    } catch (const std::exception &e) {
        qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen watched poll: ") + errorText(e);
    }
}

// The poll brings the same record again and again, so the last marked film, season and episode are
// kept and only a change leads to a new mark.
void PlayerController::markFromPlayerData(const QJsonObject &record)
{
    const auto [collapseId, season, episode] = partOf(record);
    if (collapseId.isEmpty())
        return;
    if (m_markedCollapseId == collapseId && m_markedSeason == season && m_markedEpisode == episode)
        return;
    m_markedCollapseId = collapseId;
    m_markedSeason = season;
    m_markedEpisode = episode;
    SeasonAndEpisode pair;
    // Season and episode count only together; with one of them missing, the film is marked without
    // either.
    if (present(season) && present(episode))
        pair = std::make_pair(*season, *episode);
    if (m_markWatched)
        m_markWatched(collapseId, pair);
}

void PlayerController::handleDownloadOffer(const QVariant &offer)
{
    if (offer.canConvert<DesktopDownloadOffer>())
        handleDownloadOffer(offer.value<DesktopDownloadOffer>());
}

void PlayerController::handleDownloadOffer(const DesktopDownloadOffer &offer)
{
    if (offer.url.isEmpty())
        return;
    startDownload(offer);
}

QCoro::Task<> PlayerController::startDownload(DesktopDownloadOffer offer)
{
    QPointer<PlayerController> self(this);
    const std::optional<MovieDto> movie = m_selectedMovie ? m_selectedMovie() : std::nullopt;
    DownloadRequest request;
    request.cookies = offer.cookies.isEmpty() ? std::nullopt : std::optional<QString>(offer.cookies);
    request.movieId = movie && !movie->id.isEmpty() ? movie->id : QStringLiteral("external");
    request.title = movie && !movie->title.isEmpty() ? movie->title : QStringLiteral("Загрузка");
    request.poster = movie ? movie->poster : std::nullopt;
    const QString own = m_url.trimmed();
    request.referer = own.isEmpty() ? AppConfig::instance().downloadOfferRoot : own;
    request.fileName = offer.suggestedFileName;
    request.url = offer.url;
    try {
        if (!m_startDownload)
            throw std::runtime_error("no download engine");
        // A local copy, so the function outlives the controller's member during the wait.
        DownloadStarter start = m_startDownload;
        QCoro::Task<std::optional<DownloadEntry>> started = start(request);
        const std::optional<DownloadEntry> entry = co_await std::move(started);
        // A finished task without an entry shows no message.
        if (self && entry)
            Q_EMIT self->snackRequested(QStringLiteral("Скачивание началось — смотрите в «Загрузки»"), kSnackMs);
    } catch (const std::exception &e) {
        qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen: download offer failed: ") + errorText(e);
        if (self)
            Q_EMIT self->snackRequested(QStringLiteral("Не удалось начать загрузку: ") + errorText(e), kSnackMs);
    }
}

// ---- positions, resume and the next episode ----------------------------

void PlayerController::setPositionDatabase(AppDatabase *database)
{
    // The database is not owned. With null, places are neither read nor saved, while playback goes
    // on.
    m_positions = database;
}

void PlayerController::setCountdownTimer(PlayerTimer *timer)
{
    if (!timer || timer == m_countdownTimer)
        return;
    delete m_countdownTimer;
    timer->setParent(this);
    m_countdownTimer = timer;
}

// The page's own function is asked first, and the first video element is the fallback. Anything
// else, an error included, gives the text "null", which pollWatched() drops as not being a record.
QString PlayerController::playbackScript()
{
    return QStringLiteral("(function () { try { var r = window.__vyxPlayback ? window.__vyxPlayback() : null;"
                          " if (!r) { var v = document.querySelector('video');"
                          " if (v) r = { position: v.currentTime, duration: v.duration, paused: v.paused, ended: v.ended }; }"
                          " return r ? JSON.stringify(r) : 'null'; } catch (e) { return 'null'; } })()");
}

QString PlayerController::seekScript(double seconds)
{
    // One decimal is sent: 83.27 becomes 83.3. On a page without the function the call does
    // nothing.
    return QStringLiteral("window.__vyxSeek?.(%1)").arg(seconds, 0, 'f', 1);
}

// Fractions are cut and negative times count as zero: 3725.9 gives 1:02:05, 65 gives 1:05 and -4
// gives 0:00.
QString PlayerController::clockText(double seconds)
{
    const qint64 total = qMax<qint64>(0, qint64(seconds));
    const qint64 h = total / 3600;
    const qint64 m = (total / 60) % 60;
    const qint64 sec = total % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(sec, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m).arg(sec, 2, 10, QLatin1Char('0'));
}

// Whichever limit comes first decides. Of 7200 seconds, 90 percent is 6480, ahead of the last
// three minutes at 7020; of 1200 seconds, the three minutes begin at 1020, ahead of 1080. An
// unknown length is not finished.
bool PlayerController::isFinished(double position, double duration)
{
    return duration > 0 && (position >= 0.9 * duration || duration - position <= 180);
}

QString PlayerController::nextOfferText() const
{
    return m_nextOffer ? QStringLiteral("Следующая серия через %1 с").arg(m_nextOffer->seconds) : QString();
}

void PlayerController::sendScript(const QString &script)
{
    if (m_handle)
        runCommand(m_handle, script);
}

void PlayerController::setResumeMessage(const QString &text)
{
    if (text == m_resumeMessage)
        return;
    m_resumeMessage = text;
    Q_EMIT resumeChanged();
}

// Called on each poll that has a record. The same item only refreshes the voice; another one
// closes the old item and looks for a place to resume the new one.
void PlayerController::trackItem(const QJsonObject &record)
{
    const auto [collapseId, season, episode] = partOf(record);
    if (collapseId.isEmpty())
        return;
    // Both parts are kept or neither; empty ones stand for a film without episodes, and
    // handleEnded() relies on that.
    const bool parts = present(season) && present(episode);
    const Item item{collapseId, parts ? season->trimmed() : QString(), parts ? episode->trimmed() : QString()};
    const std::optional<QString> voice = textOf(record.value(QStringLiteral("voice")));
    if (m_item == item) {
        // A record without a voice does not wipe out the one already known.
        if (present(voice))
            m_voice = voice;
        return;
    }
    // The page moved on by itself: the old item keeps its place.
    saveNow();
    // Only after saveNow(), because save() takes the film and episode from m_item. The old
    // playback must go too, or the next save would write the old position under the new item.
    m_item = item;
    m_playback.reset();
    m_lastSaved.reset();
    m_resumeAt.reset();
    m_seekAttemptsLeft = 0;
    m_endHandled = false;
    setResumeMessage(QString());
    if (m_nextOffer)
        cancelNextOffer();
    std::optional<WatchPosition> saved;
    if (m_positions) {
        try {
            saved = m_positions->getWatchPosition(item.collapseId, item.season, item.episode);
        } catch (const std::exception &e) {
            qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen position: ") + errorText(e);
        }
    }
    m_voice = present(voice) ? voice : (saved ? saved->voice : std::nullopt);
    // A finished item is stored at 0, so it starts from the beginning without a message.
    if (saved && saved->position > 0 && !isFinished(saved->position, saved->duration)) {
        // Set only when there is a place to resume. Otherwise it stays empty and the first
        // playback report is saved at once.
        m_lastSaved = saved;
        // Starts a little before the saved place, but not before the beginning.
        m_resumeAt = qMax(0.0, saved->position - kResumeLeadSeconds);
        m_seekAttemptsLeft = kSeekAttempts;
        // Nothing tells whether the page took the seek, so handlePlayback() compares the position
        // and sends it again if needed.
        sendScript(seekScript(*m_resumeAt));
        setResumeMessage(QStringLiteral("Продолжаем с %1 — «Начать сначала»").arg(clockText(*m_resumeAt)));
    }
}

// Gets the state on each poll. It first settles a pending resume, then decides whether to save,
// and last deals with the end.
void PlayerController::handlePlayback(const Playback &p)
{
    if (!m_item || !std::isfinite(p.duration) || p.duration <= 0 || !std::isfinite(p.position) || p.position < 0)
        return;
    if (m_resumeAt && m_seekAttemptsLeft > 0) {
        // Until the seek has taken, the page's early "0:00" must not overwrite the place.
        if (p.position + 2 < *m_resumeAt) {
            --m_seekAttemptsLeft;
            sendScript(seekScript(*m_resumeAt));
            return;
        }
        m_seekAttemptsLeft = 0;
    }
    // Read before m_playback is replaced, or the moment of pausing would be lost.
    const bool wasPaused = m_playback && m_playback->paused;
    m_playback = p;
    // A finished item is kept as 0, so that it starts from the beginning next time.
    const double target = isFinished(p.position, p.duration) ? 0 : p.position;
    // Saves when nothing is saved yet, when the item becomes finished or stops being so, when the
    // place has moved by kSaveEverySeconds either way, or at the moment of pausing. Later polls of
    // the same pause do not save again.
    const bool due = !m_lastSaved || (target == 0) != (m_lastSaved->position == 0)
        || qAbs(target - m_lastSaved->position) >= kSaveEverySeconds || (p.paused && !wasPaused);
    if (due)
        save(target, p.duration);
    // An ended video is reported on every poll. The m_endHandled mark lets the end be handled once
    // and is cleared as soon as the video plays again.
    if (p.ended)
        handleEnded();
    else
        m_endHandled = false;
}

// Writes the last known state without waiting for the next interval, and skips it if that very
// position is already stored. Without a playback report there is nothing to write.
void PlayerController::saveNow()
{
    if (!m_item || !m_playback)
        return;
    const double target = isFinished(m_playback->position, m_playback->duration) ? 0 : m_playback->position;
    if (!m_lastSaved || m_lastSaved->position != target)
        save(target, m_playback->duration);
}

void PlayerController::save(double position, double duration)
{
    if (!m_item || !m_positions)
        return;
    WatchPosition w{m_item->collapseId, m_item->season, m_item->episode, m_voice, position, duration, m_clock()};
    try {
        m_positions->saveWatchPosition(w);
        // Only after the write went through, so a failed one leaves the older place to compare
        // with and the save is tried again.
        m_lastSaved = w;
    } catch (const std::exception &e) {
        qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen position: ") + errorText(e);
    }
}

void PlayerController::startOver()
{
    setResumeMessage(QString());
    // With attempts left, handlePlayback() would find the position before the resume point and
    // seek forward again.
    m_seekAttemptsLeft = 0;
    sendScript(seekScript(0));
    if (m_playback) {
        // The stored state is moved to 0 as well, otherwise a saveNow() before the next poll would
        // write the old place back.
        m_playback->position = 0;
        save(0, m_playback->duration);
    }
}

void PlayerController::dismissResumeMessage()
{
    setResumeMessage(QString());
}

// Builds a record with the members a page would send, so trackItem() reads both alike. The file is
// found by its exact path among the downloads, and the first match decides: if its film has no
// collapse_id, the result is none.
std::optional<QJsonObject> PlayerController::downloadedItem() const
{
    const QUrl url(m_url.trimmed());
    if (!url.isLocalFile() || !m_downloadManager || !m_positions)
        return std::nullopt;
    const QString path = url.toLocalFile();
    for (const DownloadEntry &entry : m_downloadManager->entries()) {
        if (entry.savePath != path)
            continue;
        try {
            const std::optional<MovieDto> film = m_positions->getMovie(entry.movieId);
            if (!film || !film->collapseId || film->collapseId->isEmpty())
                return std::nullopt;
            return QJsonObject{{QStringLiteral("collapse_id"), *film->collapseId},
                               {QStringLiteral("season"), entry.season ? QJsonValue(*entry.season) : QJsonValue()},
                               {QStringLiteral("episode"), entry.episode ? QJsonValue(*entry.episode) : QJsonValue()},
                               {QStringLiteral("voice"), entry.voice}};
        } catch (const std::exception &e) {
            qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen position: ") + errorText(e);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The selected film is used only if it is the same one and brings its playerUrls; otherwise the
// database is asked. A failed read is logged and counts as no film.
std::optional<MovieDto> PlayerController::filmOf(const QString &collapseId) const
{
    if (m_selectedMovie) {
        std::optional<MovieDto> selected = m_selectedMovie();
        if (selected && selected->collapseId && *selected->collapseId == collapseId && selected->playerUrls)
            return selected;
    }
    if (m_positions) {
        try {
            return m_positions->getMovieByCollapseId(collapseId);
        } catch (const std::exception &e) {
            qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen next episode: ") + errorText(e);
        }
    }
    return std::nullopt;
}

// The finished place is saved before anything else, so it is kept even if there is no next episode
// to offer.
void PlayerController::handleEnded()
{
    if (m_endHandled || !m_item)
        return;
    m_endHandled = true;
    if (!m_lastSaved || m_lastSaved->position != 0)
        save(0, m_playback ? m_playback->duration : (m_lastSaved ? m_lastSaved->duration : 0));
    // An item without a season has no next episode, and an offer already up is not replaced.
    if (m_item->season.isEmpty() || m_nextOffer)
        return;
    const std::optional<MovieDto> film = filmOf(m_item->collapseId);
    if (!film || !film->playerUrls)
        return;
    const std::optional<EpisodeLinks::Link> next =
        EpisodeLinks::next(*film->playerUrls, m_item->season, m_item->episode, m_voice);
    if (!next)
        return;
    // The timer ticks once a second, so the seconds left are also the ticks left.
    m_nextOffer = NextOffer{*next, kCountdownSeconds};
    QPointer<PlayerController> self(this);
    m_countdownTimer->start(1000, [self] {
        if (self)
            self->countdownTick();
    });
    Q_EMIT nextOfferChanged();
}

// From 2, the first tick shows 1 and the second starts the episode without showing 0.
void PlayerController::countdownTick()
{
    if (!m_nextOffer)
        return;
    if (--m_nextOffer->seconds <= 0) {
        playNextOffer();
        return;
    }
    Q_EMIT nextOfferChanged();
}

void PlayerController::cancelNextOffer()
{
    // Stopped before the check, so no tick goes on without an offer.
    m_countdownTimer->stop();
    if (!m_nextOffer)
        return;
    m_nextOffer.reset();
    Q_EMIT nextOfferChanged();
}

void PlayerController::playNextOffer()
{
    if (!m_nextOffer)
        return;
    // Copied first, because cancelNextOffer() clears the offer it comes from.
    const EpisodeLinks::Link link = m_nextOffer->link;
    cancelNextOffer();
    std::optional<QString> mainDomain;
    std::optional<QString> watchLink;
    if (m_appViewModel && m_appViewModel->playerInfo()) {
        mainDomain = m_appViewModel->playerInfo()->mainDomain;
        watchLink = m_appViewModel->playerInfo()->watchLink;
    }
    if (!mainDomain && !watchLink) {
        // Without the service's configuration the watch page's own site serves.
        const QUrl current(m_url.trimmed());
        // Keeps the scheme and the authority, port included, and drops the path and query. A local
        // file has no host, so the domain stays unset.
        if (current.isValid() && !current.host().isEmpty())
            mainDomain = current.scheme() + QStringLiteral("://") + current.authority(QUrl::FullyEncoded);
    }
    // The offer is already withdrawn here, so if no address can be made the current page stays and
    // the user sees the reason.
    try {
        const QString address = createWatchUrl(mainDomain, link.playerUrl, link.voice, watchLink);
        m_voice = link.voice;
        // This also restarts the poll when a view is attached, and the poll then picks up the new
        // episode.
        setUrl(address);
    } catch (const std::exception &e) {
        qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen next episode: ") + errorText(e);
        Q_EMIT snackRequested(errorText(e), kSnackMs);
    }
}
