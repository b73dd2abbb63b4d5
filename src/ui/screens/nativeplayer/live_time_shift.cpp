// Time shift and pause: the offset or picked guide entry behind the stream address.
#include "ui/screens/nativeplayer/live_player_controller.h"

#include "player/tv_url_utils.h"
#include "data/prefs/secret_store.h"
#include "state/livetv/live_tv_backend.h"
#include "core/clock.h"
#include "ui/screens/nativeplayer/live_player_internal.h"

using namespace liveplayer;

// The address is rebuilt from _jumpto and _offsetSeconds, so a caller changes those first and
// calls this last. A non-empty address on the current channel wins over m_url as the template.
void LivePlayerController::_refreshPlaybackUrl()
{
    if (!m_backend)
        return;
    const QString urlTemplate = _channel && !_channel->url.isEmpty() ? _channel->url : m_url;
    TvStreamContext context = tvStreamContext(m_backend->playerInfo(), m_backend->preferences(), m_backend->user());
    context.nowMs = nowMs();
    // A picked entry goes in with offset 0, so only one of the two shapes the address.
    // _offsetSeconds itself stays as it is, because the status text and the timeline read it.
    const QString address = formatTvStreamUrl(_jumpto, context, urlTemplate, _jumpto ? 0 : _offsetSeconds);
    if (_playbackUrl && *_playbackUrl == address)
        return;
    // The address can carry both tokens, so they are masked before it reaches the log.
    qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: load offset=") + QString::number(_offsetSeconds)
            + QStringLiteral(" jumpto=") + _jumpto.value_or(QStringLiteral("null")) + QStringLiteral(" → ")
            + maskSecretsIn(address, {context.userToken, context.tvToken});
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

// The step is in seconds, negative for back and positive for forward. The result stops at live: an
// offset of -30 with a step of 60 gives 0, not 30.
void LivePlayerController::_rewind(int step)
{
    if (!canRewind()) {
        qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: rewind ignored (canRewind=")
                + (_channel ? boolText(_channel->timeshift) : QStringLiteral("null")) + QLatin1Char(')');
        return;
    }
    // While _jumpto is set the address ignores the offset, so a step would not move the picture.
    _jumpto.reset();
    _offsetSeconds = qMin<qint64>(0, _offsetSeconds + step);
    const qint64 until = nowMs() + kFlashMs;
    if (step < 0)
        _rewindFlashUntil = until;
    else
        _forwardFlashUntil = until;
    // Only one flash timer runs at a time. It just makes the view ask again; flash() itself goes
    // by the two stored moments.
    stopTimer(m_flashTimer);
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

// Pausing only notes the moment; going on turns the length of the pause into offset. At -30, a
// pause of 90,500 ms counts as 90 whole seconds and gives -120.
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
        // Without time shift the paused moment is gone: the picture goes on from live.
        _pausedAt.reset();
        showNotice(kNoRewindNotice);
    }
    _showControls();
    emit changed();
}

void LivePlayerController::showNotice(const QString &text)
{
    m_notice = text;
    stopTimer(m_noticeTimer);
    m_noticeTimer = m_clock->start(kNoticeMs, false, [this] {
        m_noticeTimer = 0;
        m_notice.clear();
        emit uiChanged();
    });
    emit uiChanged();
}

void LivePlayerController::pickProgram(int index)
{
    const QList<TvProgram> programs = _programs();
    if (index < 0 || index >= programs.size())
        return;
    _setOffsetToProgram(programs.at(index));
}

// The start is in Unix seconds. The first guide entry with exactly this start is used, its jumpto
// included; without a match, a record holding only the start goes through the same steps.
void LivePlayerController::openAtProgrammeStart(qint64 start)
{
    for (const TvProgram &p : _programs()) {
        const std::optional<QDateTime> t = p.start();
        if (t && t->toSecsSinceEpoch() == start) {
            _setOffsetToProgram(p);
            return;
        }
    }
    TvProgram bare;
    bare.startText = QDateTime::fromSecsSinceEpoch(start).toString(Qt::ISODate);
    _setOffsetToProgram(bare);
}

// An entry's jumpto decides the address if it has one, and its start then only sets the offset for
// display. Without a jumpto the start alone gives the offset; with neither, the moment watched
// stays.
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
    // A programme that began ten minutes ago gives -600; one still to come is held at 0.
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
    // _playerMoment() adds the offset to the pause moment, so both must count from the same now.
    // With a pause begun five minutes ago left as it was, the moment would fall five minutes
    // before the programme.
    if (_pausedAt && !unreadable)
        _pausedAt = now;
    _refreshPlaybackUrl();
    _showControls();
    emit changed();
}

qint64 LivePlayerController::_playerMoment() const
{
    return _pausedAt.value_or(_now) + _offsetSeconds * 1000;
}

QString LivePlayerController::statusText() const
{
    return _statusText(_pausedAt.has_value(), _offsetSeconds, _pausedAt);
}

// A picked entry is not live even while its offset is 0.
bool LivePlayerController::statusLive() const
{
    return _offsetSeconds >= 0 && !_jumpto && !_pausedAt;
}

// The pause text shows the moment being watched, not the one when pause was pressed: paused at
// 20:00:00 with offset -90 it reads 19:58:30.
QString LivePlayerController::_statusText(bool paused, qint64 offsetSeconds, std::optional<qint64> pausedAtMs)
{
    if (paused && pausedAtMs)
        return QStringLiteral("Пауза: ") + _fmtHms(QDateTime::fromMSecsSinceEpoch(*pausedAtMs + offsetSeconds * 1000));
    if (offsetSeconds < 0)
        return _fmtOffset(offsetSeconds);
    return QStringLiteral("Онлайн");
}

// The sign is split off first so that division and remainder work on a positive number: -75
// becomes -01:15 and -3725 becomes -1:02:05.
QString LivePlayerController::_fmtOffset(qint64 seconds)
{
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    const qint64 a = qAbs(seconds);
    if (a < 3600)
        return sign + two(a / 60) + QLatin1Char(':') + two(a % 60);
    return sign + QString::number(a / 3600) + QLatin1Char(':') + two(a % 3600 / 60) + QLatin1Char(':') + two(a % 60);
}

// Any index other than -1 has both a start and a stop, which is why timeline() and startOver()
// read them without checking.
int LivePlayerController::playedProgramIndex() const
{
    const QList<TvProgram> programs = _programs();
    const int index = _selectedProgramIndex();
    if (index < 0 || !programs.at(index).start() || !programs.at(index).stop())
        return -1;
    return index;
}

QVariantMap LivePlayerController::timeline() const
{
    const int index = playedProgramIndex();
    if (index < 0)
        return {};
    const TvProgram program = _programs().at(index);
    const QDateTime start = *program.start();
    const QDateTime stop = *program.stop();
    return {{QStringLiteral("start"), start.toSecsSinceEpoch()},  {QStringLiteral("end"), stop.toSecsSinceEpoch()},
            {QStringLiteral("position"), _playerMoment() / 1000}, {QStringLiteral("live"), _now / 1000},
            {QStringLiteral("startText"), _fmtHm(start)},         {QStringLiteral("endText"), _fmtHm(stop)}};
}

void LivePlayerController::startOver()
{
    const int index = playedProgramIndex();
    if (!canRewind() || index < 0)
        return;
    const qint64 now = nowMs();
    _now = now;
    // Through the offset, not the entry's own playlist: the one on air names the live one.
    _jumpto.reset();
    // A start ahead of the clock is held at live. If paused, the pause moves to now, so the still
    // picture stands at the programme's start.
    _offsetSeconds = qMin<qint64>(0, (_programs().at(index).start()->toMSecsSinceEpoch() - now) / 1000);
    if (_pausedAt)
        _pausedAt = now;
    _refreshPlaybackUrl();
    _showControls();
    emit changed();
}
