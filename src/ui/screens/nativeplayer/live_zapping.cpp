// Zapping: switching channels of the category by key, by number and back to
// the previous one, with the overlay that names the channel at once.
#include "ui/screens/nativeplayer/live_player_controller.h"

#include "player/tv_url_utils.h"
#include "state/livetv/live_tv_backend.h"
#include "core/clock.h"
#include "ui/screens/nativeplayer/live_player_internal.h"

#include <QDateTime>

using namespace liveplayer;

void LivePlayerController::_nextChannel()
{
    if (_channels.size() < 2)
        return;
    zap(1);
    _showControls();
}

void LivePlayerController::_prevChannel()
{
    if (_channels.size() < 2)
        return;
    zap(-1);
    _showControls();
}

// The strip closes before the switch is tried, so it closes for a refused channel too.
void LivePlayerController::chooseChannel(int index)
{
    if (index < 0 || index >= _channels.size())
        return;
    _channelStripOpen = false;
    emit uiChanged();
    switchTo(index);
}

void LivePlayerController::zap(int step)
{
    const int n = int(_channels.size());
    if (n < 2)
        return;
    // Past a refused channel the next key goes on from it, not from the one playing.
    const int from = m_zapIndex >= 0 && m_zapIndex < n ? m_zapIndex : _cursor;
    // The remainder is taken twice because it can be negative in C++: with five channels, from 0
    // by -1, it goes -1, then 4, the last channel.
    switchTo(((from + step) % n + n) % n);
}

// switchTo() stores the channel it leaves as the previous one, so calling this again goes back and
// forth between two channels.
void LivePlayerController::previousChannel()
{
    if (m_previousIndex < 0 || m_previousIndex >= _channels.size() || m_previousIndex == _cursor)
        return;
    switchTo(m_previousIndex);
}

// An empty text means the channel can be played. The address is built as for live, with no picked
// entry and offset 0, and any placeholder left in it is a refusal.
QString LivePlayerController::refusalFor(const TvChannel &channel) const
{
    if (channel.url.trimmed().isEmpty() || !channel.isOnline())
        return kUnavailable;
    // Without the backend the template cannot be filled in, so the placeholder check is skipped
    // and the channel is let through.
    if (!m_backend)
        return {};
    TvStreamContext context = tvStreamContext(m_backend->playerInfo(), m_backend->preferences(), m_backend->user());
    context.nowMs = nowMs();
    if (tvUrlHasUnresolvedPlaceholders(formatTvStreamUrl(std::nullopt, context, channel.url, 0)))
        return kUnresolved;
    return {};
}

// A refusal leaves _cursor and the playing channel alone and only shows the overlay. Choosing the
// channel already playing returns true without loading it again.
bool LivePlayerController::switchTo(int index)
{
    if (!m_categoryId || index < 0 || index >= _channels.size())
        return false;
    qCInfo(lcNativePlayer).noquote()
        << QStringLiteral("NativePlayer: zap ch=%1 t=%2").arg(_channels.at(index).id).arg(QDateTime::currentMSecsSinceEpoch());
    // Noted before the refusal check, so zap() can step past a refused channel: playing 3 with 4
    // refused, the next key tries 5.
    m_zapIndex = index;
    const QString refusal = refusalFor(_channels.at(index));
    if (!refusal.isEmpty()) {
        m_refused = refusal;
        showOsd(index, index + 1);
        return false;
    }
    m_refused.clear();
    if (index != _cursor) {
        // Stored only on a real change; otherwise choosing the same channel would make it its own
        // previous one.
        m_previousIndex = _cursor;
        _cursor = index;
        emit guideChanged();
        _loadChannelAtCursor(true);
    }
    showOsd(index, index + 1);
    return true;
}

// An index of -1 with a number is for a number that names no channel. Each call starts the display
// time afresh.
void LivePlayerController::showOsd(int index, int number)
{
    m_osdIndex = index;
    m_osdNumber = number;
    stopTimer(m_osdTimer);
    m_osdTimer = m_clock->start(kOsdMs, false, [this] {
        m_osdTimer = 0;
        m_osdIndex = -1;
        m_osdNumber = 0;
        emit osdChanged();
    });
    emit osdChanged();
}

// The time comes from the same clock as in the zap line of switchTo(), so the two log lines can be
// subtracted.
void LivePlayerController::reportOsdDrawn()
{
    qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: osd drawn t=%1").arg(QDateTime::currentMSecsSinceEpoch());
}

// The entries are expected in order of start, since the last one already begun decides what is on.
// With 10:00–11:00 and 11:30–12:00, the moment 11:10 gives -1 for now and 1 for next. An entry
// without a stop lasts until a later one begins.
std::pair<int, int> LivePlayerController::nowAndNext(const QList<TvProgram> &programs, qint64 momentMs)
{
    int now = -1;
    int next = -1;
    for (int i = 0; i < programs.size(); ++i) {
        const std::optional<QDateTime> start = programs[i].start();
        if (!start)
            continue;
        if (start->toMSecsSinceEpoch() <= momentMs) {
            const std::optional<QDateTime> stop = programs[i].stop();
            now = !stop || momentMs < stop->toMSecsSinceEpoch() ? i : -1;
        } else if (next < 0) {
            next = i;
        }
    }
    return {now, next};
}

QVariantMap LivePlayerController::osd() const
{
    if (!osdVisible())
        return {};
    QVariantMap out{{QStringLiteral("number"), m_osdNumber}, {QStringLiteral("refused"), m_refused}};
    if (m_osdIndex < 0 || m_osdIndex >= _channels.size()) {
        out.insert(QStringLiteral("name"), QString());
        out.insert(QStringLiteral("logo"), QString());
        return out;
    }
    // The playing channel carries the fuller guide once it has come in.
    const TvChannel &c =
        m_osdIndex == _cursor && _channel && _channel->id == _channels.at(m_osdIndex).id ? *_channel : _channels.at(m_osdIndex);
    QList<TvProgram> programs = c.past;
    if (c.current)
        programs << *c.current;
    programs << c.future;
    const auto [now, next] = nowAndNext(programs, _now);
    const auto put = [&](const QString &key, int i) {
        out.insert(key, i >= 0 ? QVariant(programs.at(i).title) : QVariant());
        out.insert(key + QStringLiteral("Time"), i >= 0 ? QVariant(timeRange(programs.at(i))) : QVariant());
    };
    out.insert(QStringLiteral("name"), c.name);
    out.insert(QStringLiteral("logo"), c.logo);
    put(QStringLiteral("now"), now);
    put(QStringLiteral("next"), next);
    return out;
}

void LivePlayerController::typeDigit(int digit)
{
    if (!hasChannelList() || digit < 0 || digit > 9)
        return;
    // Channel numbers begin at 1, so a leading zero is free to mean the previous channel. After
    // another digit it counts as usual: 1 and 0 make 10.
    if (m_numberEntry.isEmpty() && digit == 0) {
        previousChannel();
        return;
    }
    // A digit past the limit is dropped and does not put off the commit.
    if (m_numberEntry.size() >= kNumberDigits)
        return;
    m_numberEntry += QString::number(digit);
    stopTimer(m_numberTimer);
    m_numberTimer = m_clock->start(kNumberCommitMs, false, [this] {
        m_numberTimer = 0;
        commitNumber();
    });
    emit osdChanged();
}

void LivePlayerController::commitNumber()
{
    if (m_numberEntry.isEmpty())
        return;
    const int number = m_numberEntry.toInt();
    // The number is read first because this clears the entry. It also stops the timer, so an early
    // commit is not followed by a second one.
    cancelNumber();
    // Numbers count from 1 and indexes from 0: typing 12 switches to index 11.
    if (number >= 1 && number <= _channels.size()) {
        switchTo(number - 1);
        return;
    }
    m_refused = QStringLiteral("Нет канала %1").arg(number);
    showOsd(-1, number);
}

void LivePlayerController::cancelNumber()
{
    stopTimer(m_numberTimer);
    m_numberEntry.clear();
    emit osdChanged();
}
