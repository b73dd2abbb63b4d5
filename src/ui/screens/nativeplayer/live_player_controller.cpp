#include "ui/screens/nativeplayer/live_player_controller.h"
#include "ui/screens/nativeplayer/live_media_session.h"

#include "data/prefs/preferences.h"
#include "data/repository/main_repository.h"
#include "player/tv_url_utils.h"
#include "state/app_view_model.h"
#include "ui/screens/nativeplayer/live_clock.h"
#include "ui/screens/nativeplayer/player_window.h"
#include "ui/screens/nativeplayer/quick_player_window.h"
#include "ui/screens/nativeplayer/system_live_clock.h"
#include "state/app_live_tv_backend.h"
#include "state/live_tv_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNativePlayer, "vyx.nativeplayer")

namespace {

QString boolText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

QString two(qint64 v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

int guideCount(const TvChannel &c)
{
    return int(c.past.size()) + (c.current ? 1 : 0) + int(c.future.size());
}

// A page message is a record, or a text holding JSON, possibly encoded several times.
QJsonObject decodeMessage(QJsonValue value)
{
    for (int i = 0; i < 3 && value.isString(); ++i) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            // A bare JSON text (a quoted string) is not a document for Qt; unwrap it by hand.
            const QJsonDocument wrapped =
                QJsonDocument::fromJson(QByteArray("[") + value.toString().toUtf8() + QByteArray("]"));
            if (!wrapped.isArray())
                return {};
            value = wrapped.array().at(0);
            continue;
        }
        value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    return value.toObject();
}

} // namespace

LivePlayerController::LivePlayerController(QObject *parent)
    : QObject(parent), m_clock(std::make_shared<SystemLiveClock>())
{
    // The desktop's media controls follow this player.
    new LiveMediaSession(this);
    // A new list rebuilds the guide's rows, which loses the focus and the scroll
    // position, so the rows change only when their content does.
    connect(this, &LivePlayerController::guideChanged, this, [this] {
        QVariantList rows = programRows();
        if (rows == m_shownPrograms)
            return;
        m_shownPrograms = std::move(rows);
        emit programsChanged();
    });
}

LivePlayerController::~LivePlayerController()
{
    for (int *id : {&_refreshTimer, &_hideTimer, &_clockTimer, &_fsHintTimer, &m_flashTimer})
        _stopTimer(*id);
    if (m_window)
        m_window->removeEventFilter(this);
    // Leaving the screen leaves window full screen too.
    if (m_playerWindow) {
        try {
            if (m_playerWindow->isFullScreen())
                m_playerWindow->setFullScreen(false);
        } catch (...) {
        }
    }
}

void LivePlayerController::setBackend(std::shared_ptr<LiveTvBackend> backend)
{
    m_backend = std::move(backend);
}

void LivePlayerController::setClock(std::shared_ptr<LiveClock> clock)
{
    m_clock = std::move(clock);
}

void LivePlayerController::setPlayerWindow(std::shared_ptr<PlayerWindow> window)
{
    m_playerWindow = std::move(window);
}

void LivePlayerController::setRepositoryObject(QObject *object)
{
    m_repositoryObject = object;
    emit sharedChanged();
}

void LivePlayerController::setAppViewModelObject(QObject *object)
{
    m_appViewModelObject = object;
    emit sharedChanged();
}

void LivePlayerController::setPreferencesObject(QObject *object)
{
    m_preferencesObject = object;
    emit sharedChanged();
}

void LivePlayerController::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (window) {
        m_playerWindow = std::make_shared<QuickPlayerWindow>(window);
        // One key handler for the screen's lifetime that sees every key first,
        // also while the browser view holds the focus.
        window->installEventFilter(this);
        connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            const bool on = state == Qt::WindowFullScreen;
            if (on && !_osFullscreen)
                windowEnteredFullscreen();
            else if (!on && _osFullscreen)
                windowLeftFullscreen();
        });
    }
    emit sharedChanged();
}

bool LivePlayerController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (_onHardwareKey(key->key()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void LivePlayerController::ensureBackend()
{
    if (m_backend)
        return;
    auto *repository = qobject_cast<MainRepository *>(m_repositoryObject.data());
    auto *state = qobject_cast<AppViewModel *>(m_appViewModelObject.data());
    auto *preferences = qobject_cast<Preferences *>(m_preferencesObject.data());
    if (repository && state && preferences)
        m_backend = std::make_shared<AppLiveTvBackend>(repository, state, preferences);
}

qint64 LivePlayerController::nowMs() const
{
    return m_clock->nowMs();
}

void LivePlayerController::_stopTimer(int &id)
{
    if (id && m_clock)
        m_clock->stop(id);
    id = 0;
}

void LivePlayerController::configure(const QVariantMap &params)
{
    const auto integer = [](const QVariant &v) -> std::optional<qint64> {
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    };
    const QVariant ch = params.value(QStringLiteral("channel"));
    std::optional<TvChannel> channel;
    if (ch.metaType() == QMetaType::fromType<TvChannel>())
        channel = ch.value<TvChannel>();
    configure(params.value(QStringLiteral("url")).toString(), integer(params.value(QStringLiteral("categoryId"))),
              integer(params.value(QStringLiteral("channelId"))), channel);
}

void LivePlayerController::configure(const QString &url, std::optional<qint64> categoryId,
                                     std::optional<qint64> channelId, std::optional<TvChannel> channel)
{
    m_url = url;
    m_categoryId = categoryId;
    m_channelId = channelId;
    m_givenChannel = std::move(channel);
}

void LivePlayerController::start()
{
    if (m_started)
        return;
    ensureBackend();
    if (!m_backend) {
        qCWarning(lcNativePlayer).noquote() << "NativePlayer: started without repository, state or settings";
        return;
    }
    m_started = true;
    _now = nowMs();
    _bootstrap();
    _clockTimer = m_clock->start(kClockMs, true, [this] {
        _now = nowMs();
        emit changed();
    });
    _showControls();
    _refreshPlaybackUrl();
    _syncFullscreenFlag();
    emit changed();
}

QCoro::Task<void> LivePlayerController::_bootstrap()
{
    QPointer<LivePlayerController> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    const auto optText = [](const auto &v) { return v ? QString::number(*v) : QStringLiteral("null"); };
    const QString tvg = m_givenChannel && m_givenChannel->rawTvProgramString ? *m_givenChannel->rawTvProgramString
                                                                            : QStringLiteral("null");
    qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: bootstrap cat=") + optText(m_categoryId)
                                            + QStringLiteral(" ch=") + optText(m_channelId) + QStringLiteral(" tvg=")
                                            + tvg + QStringLiteral(" urlLen=") + QString::number(m_url.size());
    if (m_givenChannel) {
        _setChannel(m_givenChannel);
        _refreshPlaybackUrl();
        TvChannel given = *m_givenChannel;
        _applyEpg(given);
        emit changed();
    }
    if (m_categoryId) {
        const qint64 categoryId = *m_categoryId;
        const std::optional<QList<TvChannel>> list = co_await backend->channels(categoryId);
        if (!self)
            co_return;
        const QList<TvChannel> channels = list.value_or(QList<TvChannel>());
        int cursor = 0;
        for (int i = 0; i < channels.size(); ++i)
            if (m_channelId && channels[i].id == *m_channelId) {
                cursor = i;
                break;
            }
        _channels = channels;
        _cursor = cursor;
        emit guideChanged();
        co_await _loadChannelAtCursor(!m_givenChannel.has_value());
        if (!self)
            co_return;
        if (m_givenChannel && !_channels.isEmpty()) {
            co_await _refreshFullChannel();
            if (!self)
                co_return;
        }
        _stopTimer(_refreshTimer);
        _refreshTimer = m_clock->start(kRefreshMs, true, [this] { _refreshFullChannel(); });
    } else if (!_channel) {
        TvChannel madeUp;
        madeUp.id = m_channelId.value_or(0);
        madeUp.name = QStringLiteral("ТВ");
        madeUp.url = m_url;
        madeUp.timeshift = true;
        _setChannel(madeUp);
        _refreshPlaybackUrl();
        emit changed();
    }
}

QCoro::Task<void> LivePlayerController::_loadChannelAtCursor(bool reset)
{
    if (!m_categoryId || _channels.isEmpty())
        co_return;
    QPointer<LivePlayerController> self(this);
    const TvChannel channel = _channels.at(qBound(0, _cursor, int(_channels.size()) - 1));
    if (reset) {
        _offsetSeconds = 0;
        _jumpto.reset();
        _pausedAt.reset();
    }
    _setChannel(channel);
    _refreshPlaybackUrl();
    _applyEpg(channel);
    emit changed();
    if (!self)
        co_return;
    co_await _refreshFullChannel();
}

QCoro::Task<void> LivePlayerController::_refreshFullChannel()
{
    if (!_channel)
        co_return;
    QPointer<LivePlayerController> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    const TvChannel before = *_channel;
    std::optional<TvChannel> full;
    if (m_categoryId) {
        const qint64 categoryId = *m_categoryId;
        const qint64 channelId = before.id;
        full = co_await backend->fullChannel(categoryId, channelId);
        if (!self)
            co_return;
    }
    TvChannel fetched = full.value_or(before);
    const TvChannel merged = co_await backend->mergeBest(fetched);
    if (!self)
        co_return;
    _finishRefresh(merged, before.id, before.url);
}

QCoro::Task<void> LivePlayerController::applyRefreshResult(TvChannel result)
{
    if (!_channel || !m_backend)
        co_return;
    QPointer<LivePlayerController> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    const qint64 requestedId = _channel->id;
    const QString previousUrl = _channel->url;
    const TvChannel merged = co_await backend->mergeBest(result);
    if (!self)
        co_return;
    _finishRefresh(merged, requestedId, previousUrl);
}

void LivePlayerController::_finishRefresh(const TvChannel &result, qint64 requestedId, const QString &previousUrl)
{
    // Asked for one channel while another is shown now: it would put the
    // other channel's guide and address on screen.
    if (!_channel || _channel->id != requestedId) {
        qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: refresh for channel %1 dropped (now %2)")
                                                .arg(requestedId)
                                                .arg(_channel ? QString::number(_channel->id) : QStringLiteral("none"));
        return;
    }
    qCInfo(lcNativePlayer).noquote()
        << QStringLiteral("NativePlayer: EPG past=") + QString::number(result.past.size()) + QStringLiteral(" current=")
               + boolText(result.current.has_value()) + QStringLiteral(" future=")
               + QString::number(result.future.size()) + QStringLiteral(" timeshift=") + boolText(result.timeshift)
               + QStringLiteral(" tvg=") + result.rawTvProgramString.value_or(QStringLiteral("null"));
    _setChannel(result);
    if (guideCount(result) > 0)
        _openGuideForEntries();
    if (!result.url.isEmpty() && result.url != previousUrl)
        _refreshPlaybackUrl();
    emit changed();
}

QCoro::Task<void> LivePlayerController::_applyEpg(TvChannel channel)
{
    QPointer<LivePlayerController> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    const TvChannel merged = co_await backend->mergeBest(channel);
    if (!self)
        co_return;
    qCInfo(lcNativePlayer).noquote()
        << QStringLiteral("NativePlayer: applyEpg n=") + QString::number(guideCount(merged)) + QStringLiteral(" past=")
               + QString::number(merged.past.size()) + QStringLiteral(" cur=") + boolText(merged.current.has_value())
               + QStringLiteral(" fut=") + QString::number(merged.future.size()) + QStringLiteral(" tvg=")
               + merged.rawTvProgramString.value_or(QStringLiteral("null"));
    if (!_channel) {
        _setChannel(merged);
    } else if (_channel->id != merged.id) {
        // The user moved on to another channel meanwhile.
        co_return;
    } else {
        _setChannel(_channel->copyWithTvProgram(merged.past, merged.current, merged.future, merged.rawTvProgramString,
                                                !merged.current.has_value()));
    }
    if (guideCount(merged) > 0)
        _openGuideForEntries();
    emit changed();
}

void LivePlayerController::_setChannel(const std::optional<TvChannel> &channel)
{
    if (channel == _channel)
        return;
    _channel = channel;
    emit guideChanged();
}

void LivePlayerController::_openGuideForEntries()
{
    _guideOpen = true;
    _controlsVisible = true;
    _controlsLocks = qMax(1, _controlsLocks);
    _stopTimer(_hideTimer);
    emit uiChanged();
}

void LivePlayerController::_refreshPlaybackUrl()
{
    if (!m_backend)
        return;
    const QString urlTemplate = _channel && !_channel->url.isEmpty() ? _channel->url : m_url;
    TvStreamContext context = tvStreamContext(m_backend->playerInfo(), m_backend->preferences(), m_backend->user());
    context.nowMs = nowMs();
    const QString address = formatTvStreamUrl(_jumpto, context, urlTemplate, _jumpto ? 0 : _offsetSeconds);
    if (_playbackUrl && *_playbackUrl == address)
        return;
    qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: load offset=") + QString::number(_offsetSeconds)
                                            + QStringLiteral(" jumpto=") + _jumpto.value_or(QStringLiteral("null"))
                                            + QStringLiteral(" → ") + address;
    _playbackUrl = address;
    emit changed();
}

void LivePlayerController::_goLive()
{
    _offsetSeconds = 0;
    _jumpto.reset();
    _pausedAt.reset();
    _refreshPlaybackUrl();
    _showControls();
    emit changed();
}

void LivePlayerController::_rewind(int step)
{
    if (!canRewind()) {
        qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: rewind ignored (canRewind=")
                                                + (_channel ? boolText(_channel->timeshift) : QStringLiteral("null"))
                                                + QLatin1Char(')');
        return;
    }
    _jumpto.reset();
    _offsetSeconds = qMin<qint64>(0, _offsetSeconds + step);
    const qint64 until = nowMs() + kFlashMs;
    if (step < 0)
        _rewindFlashUntil = until;
    else
        _forwardFlashUntil = until;
    _stopTimer(m_flashTimer);
    m_flashTimer = m_clock->start(kFlashMs, false, [this] {
        m_flashTimer = 0;
        emit uiChanged();
    });
    _refreshPlaybackUrl();
    _showControls();
    _reclaimFocus();
    emit changed();
    emit uiChanged();
}

QString LivePlayerController::flash() const
{
    const qint64 now = nowMs();
    if (now < _rewindFlashUntil)
        return QStringLiteral("rewind");
    if (now < _forwardFlashUntil)
        return QStringLiteral("forward");
    return {};
}

void LivePlayerController::_togglePause()
{
    const qint64 now = nowMs();
    if (!_pausedAt) {
        _pausedAt = now;
    } else if (canRewind()) {
        const qint64 pausedSeconds = (now - *_pausedAt) / 1000;
        _jumpto.reset();
        _offsetSeconds = qMin<qint64>(0, _offsetSeconds - pausedSeconds);
        _pausedAt.reset();
        _refreshPlaybackUrl();
    } else {
        _pausedAt.reset();
    }
    _showControls();
    emit changed();
}

void LivePlayerController::pickProgram(int index)
{
    const QList<TvProgram> programs = _programs();
    if (index < 0 || index >= programs.size())
        return;
    _setOffsetToProgram(programs.at(index));
}

void LivePlayerController::_setOffsetToProgram(const TvProgram &program)
{
    if (!canRewind())
        return;
    const qint64 now = nowMs();
    // The offset is counted from this moment; a clock tick up to a second old
    // would put the watched moment before the programme's start.
    _now = now;
    const std::optional<QDateTime> start = program.start();
    const QString jumpto = program.jumpto.value_or(QString()).trimmed();
    const auto secondsToStart = [&] { return qMin<qint64>(0, (start->toMSecsSinceEpoch() - now) / 1000); };
    bool unreadable = false;
    if (!jumpto.isEmpty()) {
        _jumpto = jumpto;
        if (start)
            _offsetSeconds = secondsToStart();
    } else if (!start) {
        unreadable = true;
    } else {
        _jumpto.reset();
        _offsetSeconds = secondsToStart();
    }
    if (_pausedAt && !unreadable)
        _pausedAt = now;
    _refreshPlaybackUrl();
    _showControls();
    emit changed();
}

void LivePlayerController::_nextChannel()
{
    if (_channels.size() < 2)
        return;
    _cursor = (_cursor + 1) % int(_channels.size());
    emit guideChanged();
    _loadChannelAtCursor(true);
    _showControls();
}

void LivePlayerController::_prevChannel()
{
    if (_channels.size() < 2)
        return;
    _cursor = (_cursor - 1 + int(_channels.size())) % int(_channels.size());
    emit guideChanged();
    _loadChannelAtCursor(true);
    _showControls();
}

void LivePlayerController::chooseChannel(int index)
{
    if (index < 0 || index >= _channels.size())
        return;
    _cursor = index;
    emit guideChanged();
    _channelStripOpen = false;
    emit uiChanged();
    _loadChannelAtCursor(true);
}

void LivePlayerController::_showControls()
{
    if (_osFullscreen)
        return;
    _stopTimer(_hideTimer);
    const bool wasVisible = _controlsVisible;
    _controlsVisible = true;
    if (_controlsLocks == 0) {
        _hideTimer = m_clock->start(kHideMs, false, [this] {
            _hideTimer = 0;
            if (_controlsLocks != 0 || _osFullscreen)
                return;
            _controlsVisible = false;
            if (!_guideOpen)
                _channelStripOpen = false;
            emit uiChanged();
        });
    }
    if (!wasVisible)
        emit uiChanged();
}

void LivePlayerController::hideControls()
{
    _stopTimer(_hideTimer);
    _controlsVisible = false;
    emit uiChanged();
}

void LivePlayerController::_lockControls()
{
    ++_controlsLocks;
    _stopTimer(_hideTimer);
    if (!_osFullscreen && !_controlsVisible) {
        _controlsVisible = true;
        emit uiChanged();
    }
}

void LivePlayerController::_unlockControls()
{
    if (_controlsLocks == 0)
        return;
    --_controlsLocks;
    if (_controlsLocks == 0)
        _showControls();
}

void LivePlayerController::toggleGuide()
{
    if (!_guideOpen) {
        _guideOpen = true;
        _controlsVisible = true;
        _controlsLocks = qMax(1, _controlsLocks);
        _stopTimer(_hideTimer);
        emit uiChanged();
    } else {
        _guideOpen = false;
        emit uiChanged();
        _unlockControls();
    }
}

void LivePlayerController::toggleChannelStrip()
{
    _channelStripOpen = !_channelStripOpen;
    emit uiChanged();
    _showControls();
}

void LivePlayerController::openChannelStrip()
{
    if (!_channelStripOpen) {
        _channelStripOpen = true;
        emit uiChanged();
    }
    _showControls();
}

void LivePlayerController::collapseChannelStrip()
{
    if (_channelStripOpen) {
        _channelStripOpen = false;
        emit uiChanged();
    }
}

void LivePlayerController::_onDoubleTapAt(qreal x, qreal width)
{
    _rewind(x < width / 2 ? -kTapStep : kTapStep);
    _reclaimFocus();
}

void LivePlayerController::_toggleOsFullscreen()
{
    if (!m_playerWindow)
        return;
    try {
        const bool on = !m_playerWindow->isFullScreen();
        m_playerWindow->setFullScreen(on);
        _osFullscreen = on;
        if (!on) {
            _stopTimer(_fsHintTimer);
            _fsExitHintVisible = false;
        } else {
            _showFsExitHint();
        }
        emit uiChanged();
    } catch (const std::exception &e) {
        qCWarning(lcNativePlayer).noquote() << QStringLiteral("NativePlayer toggle fullscreen: ")
                                                   + QString::fromUtf8(e.what());
    }
    _reclaimFocus();
}

void LivePlayerController::_exitOsFullscreen()
{
    if (m_playerWindow) {
        try {
            if (m_playerWindow->isFullScreen())
                m_playerWindow->setFullScreen(false);
        } catch (...) {
        }
    }
    _osFullscreen = false;
    _fsExitHintVisible = false;
    _stopTimer(_fsHintTimer);
    emit uiChanged();
    _reclaimFocus();
}

void LivePlayerController::_showFsExitHint()
{
    if (!_osFullscreen)
        return;
    _fsExitHintVisible = true;
    _stopTimer(_fsHintTimer);
    _fsHintTimer = m_clock->start(kFsHintMs, false, [this] {
        _fsHintTimer = 0;
        _fsExitHintVisible = false;
        emit uiChanged();
    });
    emit uiChanged();
}

void LivePlayerController::windowEnteredFullscreen()
{
    _osFullscreen = true;
    _fsExitHintVisible = false;
    _showFsExitHint();
    _reclaimFocus();
}

void LivePlayerController::windowLeftFullscreen()
{
    _osFullscreen = false;
    _fsExitHintVisible = false;
    _stopTimer(_fsHintTimer);
    emit uiChanged();
    _reclaimFocus();
}

void LivePlayerController::_syncFullscreenFlag()
{
    if (!m_playerWindow)
        return;
    const bool on = m_playerWindow->isFullScreen();
    if (on != _osFullscreen) {
        _osFullscreen = on;
        emit uiChanged();
    }
}

void LivePlayerController::_reclaimFocus()
{
    emit reclaimFocusRequested();
}

void LivePlayerController::_leave()
{
    _exitOsFullscreen();
    emit leaveRequested();
}

void LivePlayerController::handleWebMessage(const QJsonValue &message)
{
    if (decodeMessage(message).value(QStringLiteral("vyx")).toString() != QLatin1String("escape"))
        return;
    if (_osFullscreen)
        _exitOsFullscreen();
    else
        _leave();
}

bool LivePlayerController::_onHardwareKey(int key)
{
    switch (key) {
    case Qt::Key_F11:
        _toggleOsFullscreen();
        return true;
    case Qt::Key_Escape:
    case Qt::Key_Back:
    case Qt::Key_Backspace:
        if (_osFullscreen) {
            _exitOsFullscreen();
        } else if (_guideOpen) {
            // Closing the guide also gives back the hold it had on the controls.
            toggleGuide();
        } else if (_channelStripOpen) {
            collapseChannelStrip();
        } else if (_controlsVisible) {
            hideControls();
            _reclaimFocus();
        } else {
            _leave();
        }
        return true;
    default:
        break;
    }
    // With the focus on the controls the arrows and OK move and press;
    // each key keeps the controls up a while longer.
    const bool navigationKey = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
        || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select
        || key == Qt::Key_Space;
    if (m_overlayFocused && _controlsVisible && !_osFullscreen && navigationKey) {
        _showControls();
        return false;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_J:
        _rewind(-kKeyStep);
        return true;
    case Qt::Key_Right:
    case Qt::Key_L:
        _rewind(kKeyStep);
        return true;
    case Qt::Key_Space:
        _togglePause();
        return true;
    case Qt::Key_Down:
    case Qt::Key_K:
        _goLive();
        return true;
    case Qt::Key_Up:
    case Qt::Key_I:
        _showControls();
        _showFsExitHint();
        if (key == Qt::Key_Up && !_osFullscreen)
            emit focusControlsRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        // OK on the bare picture brings the controls and puts the focus on them.
        _showControls();
        _showFsExitHint();
        if (!_osFullscreen)
            emit focusControlsRequested();
        return true;
    default:
        return false;
    }
}

QString LivePlayerController::viewKey() const
{
    return QStringLiteral("tv_") + QString::number(_channel ? _channel->id : 0);
}

qint64 LivePlayerController::_playerMoment() const
{
    return _pausedAt.value_or(_now) + _offsetSeconds * 1000;
}

QList<TvProgram> LivePlayerController::_programs() const
{
    if (!_channel)
        return {};
    QList<TvProgram> out = _channel->past;
    if (_channel->current)
        out << *_channel->current;
    out << _channel->future;
    return out;
}

int LivePlayerController::_futureStartIndex() const
{
    return _channel ? int(_channel->past.size()) + (_channel->current ? 1 : 0) : 0;
}

int LivePlayerController::_selectedProgramIndex() const
{
    const QList<TvProgram> programs = _programs();
    if (programs.isEmpty())
        return -1;
    const qint64 moment = _playerMoment();
    int selected = 0;
    for (int i = 0; i < programs.size(); ++i) {
        const std::optional<QDateTime> start = programs[i].start();
        if (start && start->toMSecsSinceEpoch() <= moment)
            selected = i;
    }
    return selected;
}

QString LivePlayerController::title() const
{
    if (!_channel)
        return QStringLiteral("ТВ");
    const QList<TvProgram> programs = _programs();
    const int index = _selectedProgramIndex();
    if (index >= 0) {
        const TvProgram &p = programs.at(index);
        const std::optional<QDateTime> stop = p.stop();
        if (stop && _playerMoment() <= stop->toMSecsSinceEpoch())
            return _channel->name + QStringLiteral(" — ") + p.title;
    }
    return _channel->name;
}

QString LivePlayerController::statusText() const
{
    return _statusText(_pausedAt.has_value(), _offsetSeconds, _pausedAt);
}

bool LivePlayerController::statusLive() const
{
    return _offsetSeconds >= 0 && !_jumpto && !_pausedAt;
}

QString LivePlayerController::_statusText(bool paused, qint64 offsetSeconds, std::optional<qint64> pausedAtMs)
{
    if (paused && pausedAtMs)
        return QStringLiteral("Пауза: ")
            + _fmtHms(QDateTime::fromMSecsSinceEpoch(*pausedAtMs + offsetSeconds * 1000));
    if (offsetSeconds < 0)
        return _fmtOffset(offsetSeconds);
    return QStringLiteral("Онлайн");
}

QString LivePlayerController::_fmtOffset(qint64 seconds)
{
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    const qint64 a = qAbs(seconds);
    if (a < 3600)
        return sign + two(a / 60) + QLatin1Char(':') + two(a % 60);
    return sign + QString::number(a / 3600) + QLatin1Char(':') + two(a % 3600 / 60) + QLatin1Char(':') + two(a % 60);
}

QString LivePlayerController::_fmtHm(const QDateTime &t)
{
    const QDateTime local = t.toLocalTime();
    return two(local.time().hour()) + QLatin1Char(':') + two(local.time().minute());
}

QString LivePlayerController::_fmtHms(const QDateTime &t)
{
    return _fmtHm(t) + QLatin1Char(':') + two(t.toLocalTime().time().second());
}

QString LivePlayerController::timeRange(const TvProgram &program)
{
    const std::optional<QDateTime> start = program.start();
    const std::optional<QDateTime> stop = program.stop();
    if (start && stop)
        return _fmtHm(*start) + QStringLiteral(" – ") + _fmtHm(*stop);
    return program.startText + QStringLiteral(" – ") + program.stopText;
}

QVariantList LivePlayerController::programRows() const
{
    QVariantList out;
    const QList<TvProgram> programs = _programs();
    const int future = _futureStartIndex();
    for (int i = 0; i < programs.size(); ++i)
        out << QVariantMap{{QStringLiteral("title"), programs[i].title},
                           {QStringLiteral("time"), timeRange(programs[i])},
                           {QStringLiteral("future"), i >= future}};
    return out;
}

QVariantList LivePlayerController::channelsVariant() const
{
    QVariantList out;
    for (int i = 0; i < _channels.size(); ++i) {
        const TvChannel &c = _channels[i];
        out << QVariantMap{{QStringLiteral("id"), c.id},
                           {QStringLiteral("name"), c.name},
                           {QStringLiteral("logo"), c.logo},
                           {QStringLiteral("hasProgram"), c.hasTvProgram()},
                           {QStringLiteral("timeshift"), c.timeshift},
                           {QStringLiteral("current"), i == _cursor}};
    }
    return out;
}
