#include "ui/screens/player/player_controller.h"
#include "ui/screens/player/player_media_session.h"

#include "core/app_config.h"
#include "data/downloads/movie_download_manager.h"
#include "data/repository/main_repository.h"
#include "player/desktop_player_handle.h"
#include "state/app_view_model.h"
#include "ui/screens/player/player_timer.h"
#include "ui/screens/player/player_window.h"
#include "ui/screens/player/window_fullscreen.h"
#include "ui/screens/player/window_key_filter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPlayerScreen, "vyx.player")

namespace {

const QString kVyx = QStringLiteral("vyx");

// Any JSON text, scalars included: QJsonDocument only reads arrays and objects.
std::optional<QJsonValue> parseAnyJson(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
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
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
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

bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty() && *text != QLatin1String("null");
}

// A coroutine of its own: a capturing lambda's state would not outlive its first suspension.
QCoro::Task<std::optional<DownloadEntry>> startExternal(QPointer<MovieDownloadManager> manager,
                                                        PlayerController::DownloadRequest r)
{
    if (!manager)
        throw std::runtime_error("the download engine is gone");
    QCoro::Task<std::optional<DownloadEntry>> started = manager->startExternalUrlWithSaveDialog(
        r.url, r.movieId, r.title, r.poster, r.referer, r.cookies, r.fileName);
    co_return co_await std::move(started);
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

PlayerController::PlayerController(QObject *parent) : QObject(parent), m_watchedTimer(new PlayerTimer(this))
{
    // The desktop's media controls follow this player.
    new PlayerMediaSession(this);
}

PlayerController::~PlayerController()
{
    m_watchedTimer->stop();
    disconnect(m_messageSubscription);
    // Leaving the screen never leaves the window in full screen. The page goes
    // with the screen, so only the window needs switching back.
    if (m_windowSeam) {
        try {
            if (m_windowSeam->isFullScreen())
                m_windowSeam->setFullScreen(false);
        } catch (const std::exception &e) {
            qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen exit FS: ") + errorText(e);
        }
    }
    delete m_keyFilter;
}

void PlayerController::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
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
    if (m_ownWindow && m_windowSeam == m_ownWindow)
        m_windowSeam = nullptr;
    delete m_ownWindow;
    m_ownWindow = nullptr;
    m_window = window;
    if (window) {
        m_ownWindow = new WindowFullscreen(window, this);
        setWindowSeam(m_ownWindow);
        QPointer<PlayerController> self(this);
        m_keyFilter = new WindowKeyFilter(window, [self](int key, bool autoRepeat) {
            return self && self->handleKey(key, autoRepeat);
        });
    }
    Q_EMIT windowChanged();
}

void PlayerController::setWindowSeam(PlayerWindow *window)
{
    if (m_windowSeam)
        disconnect(m_windowSeam, nullptr, this, nullptr);
    m_windowSeam = window;
    if (!window)
        return;
    connect(window, &PlayerWindow::fullScreenEntered, this, [this] { setOsFullscreen(true); });
    connect(window, &PlayerWindow::fullScreenLeft, this, [this] { setOsFullscreen(false); });
}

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

void PlayerController::setRepository(MainRepository *repository)
{
    if (repository == m_repository)
        return;
    m_repository = repository;
    QPointer<MainRepository> r(repository);
    m_markWatched = [r](const QString &collapseId, const SeasonAndEpisode &seasonAndEpisode) {
        if (r)
            r->markAsWatchedByCollapseId(collapseId, seasonAndEpisode);
    };
    Q_EMIT servicesChanged();
}

void PlayerController::setAppViewModel(AppViewModel *appViewModel)
{
    if (appViewModel == m_appViewModel)
        return;
    m_appViewModel = appViewModel;
    QPointer<AppViewModel> state(appViewModel);
    m_selectedMovie = [state]() -> std::optional<MovieDto> { return state ? state->selectedMovie() : std::nullopt; };
    Q_EMIT servicesChanged();
}

void PlayerController::setDownloadManager(MovieDownloadManager *manager)
{
    if (manager == m_downloadManager)
        return;
    m_downloadManager = manager;
    QPointer<MovieDownloadManager> m(manager);
    m_startDownload = [m](DownloadRequest r) { return startExternal(m, std::move(r)); };
    Q_EMIT servicesChanged();
}

void PlayerController::setHandle(QObject *handle)
{
    setHandle(qobject_cast<DesktopPlayerHandle *>(handle));
}

void PlayerController::setHandle(DesktopPlayerHandle *handle)
{
    disconnect(m_messageSubscription);
    m_handle = handle;
    if (handle)
        m_messageSubscription = connect(handle, &DesktopPlayerHandle::webMessage, this, &PlayerController::handleWebMessage);
    restartWatchedPoll();
}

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

bool PlayerController::handleKey(int key, bool autoRepeat)
{
    if (autoRepeat)
        return false;
    if (key == Qt::Key_Escape || key == Qt::Key_Back) {
        handleEscape();
        return true;
    }
    if (!hasVideo() || m_adActive)
        return false;
    switch (key) {
    case Qt::Key_Left: sendCommand(QStringLiteral("left")); return true;
    case Qt::Key_Right: sendCommand(QStringLiteral("right")); return true;
    case Qt::Key_Up: sendCommand(QStringLiteral("up")); return true;
    case Qt::Key_Down: sendCommand(QStringLiteral("down")); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select: sendCommand(QStringLiteral("ok")); return true;
    case Qt::Key_Space: sendCommand(QStringLiteral("media")); return true;
    case Qt::Key_F:
    case Qt::Key_F11: toggleFullscreen(); return true;
    default: return false;
    }
}

void PlayerController::handleEscape()
{
    if (m_controlsActive) {
        sendCommand(QStringLiteral("back"));
        return;
    }
    if (windowIsFullScreen() || m_osFullscreen) {
        exitFullscreen();
        return;
    }
    leave();
}

void PlayerController::leave()
{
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
        setOsFullscreen(true);
    } catch (const std::exception &e) {
        qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen enter FS: ") + errorText(e);
    }
}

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
    } catch (const std::exception &) {
    }
}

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

QString PlayerController::commandScript(const QString &word)
{
    return QStringLiteral("window.__davEzCommand?.('") + word + QStringLiteral("')");
}

QString PlayerController::pageDataScript()
{
    return QStringLiteral(
        "(function () { try { return JSON.stringify(_VYX_app_injected_API.fetchData()); } catch (e) { return 'null'; } })()");
}

QString PlayerController::exitHtmlFullscreenScript()
{
    return QStringLiteral(
        "(function () {"
        " try { if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen(); } catch (e) {}"
        " try { if (document.webkitFullscreenElement && document.webkitExitFullscreen) document.webkitExitFullscreen(); } catch (e) {}"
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
    const std::optional<QJsonObject> record = decodeMessage(message);
    if (!record)
        return;
    const QString kind = textOf(record->value(kVyx)).value_or(QString());
    if (kind == QLatin1String("toggleFullscreen")) {
        toggleFullscreen();
    } else if (kind == QLatin1String("controls")) {
        setControlsActive(record->value(QStringLiteral("active")) == QJsonValue(true));
    } else if (kind == QLatin1String("ad")) {
        setAdActive(record->value(QStringLiteral("active")) == QJsonValue(true));
    } else if (kind == QLatin1String("escape")) {
        handleEscape();
    } else if (kind == QLatin1String("watched")) {
        markFromPlayerData(*record);
    } else if (kind == QLatin1String("htmlFullscreen")) {
        const QJsonValue v = record->value(QStringLiteral("value"));
        const bool on = v == QJsonValue(true) || textOf(v) == QStringLiteral("true");
        qCInfo(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen: embed fullscreen message → ")
                + (on ? QStringLiteral("true") : QStringLiteral("false"));
        if (on)
            enterFullscreen();
        else
            exitFullscreen();
    }
}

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
        if (!self || !result)
            co_return;
        QString text = textOf(*result).value_or(QStringLiteral("null")).trimmed();
        if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
            const std::optional<QJsonValue> unquoted = parseAnyJson(text);
            if (!unquoted || !unquoted->isString())
                throw std::runtime_error("FormatException: not a JSON text: " + text.toStdString());
            text = unquoted->toString().trimmed();
        }
        if (text.isEmpty() || text == QLatin1String("null"))
            co_return;
        const std::optional<QJsonValue> data = parseAnyJson(text);
        if (!data)
            throw std::runtime_error("FormatException: not JSON: " + text.toStdString());
        if (data->isObject())
            self->markFromPlayerData(data->toObject());
    } catch (const std::exception &e) {
        qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen watched poll: ") + errorText(e);
    }
}

void PlayerController::markFromPlayerData(const QJsonObject &record)
{
    QJsonValue idValue = record.value(QStringLiteral("collapse_id"));
    if (idValue.isUndefined() || idValue.isNull())
        idValue = record.value(QStringLiteral("collapseId"));
    const QString collapseId = textOf(idValue).value_or(QString());
    if (collapseId.isEmpty())
        return;
    const std::optional<QString> season = textOf(record.value(QStringLiteral("season")));
    const std::optional<QString> episode = textOf(record.value(QStringLiteral("episode")));
    if (m_markedCollapseId == collapseId && m_markedSeason == season && m_markedEpisode == episode)
        return;
    m_markedCollapseId = collapseId;
    m_markedSeason = season;
    m_markedEpisode = episode;
    SeasonAndEpisode pair;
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
        DownloadStarter start = m_startDownload;
        QCoro::Task<std::optional<DownloadEntry>> started = start(request);
        const std::optional<DownloadEntry> entry = co_await std::move(started);
        if (self && entry)
            Q_EMIT self->snackRequested(QStringLiteral("Скачивание началось — смотрите в «Загрузки»"), kSnackMs);
    } catch (const std::exception &e) {
        qCWarning(lcPlayerScreen).noquote() << QStringLiteral("PlayerScreen: download offer failed: ") + errorText(e);
        if (self)
            Q_EMIT self->snackRequested(QStringLiteral("Не удалось начать загрузку: ") + errorText(e), kSnackMs);
    }
}
