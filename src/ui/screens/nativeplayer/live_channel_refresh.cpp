// The channel and its guide: the start, loading a channel and the periodic refresh.
#include "ui/screens/nativeplayer/live_player_controller.h"

#include "data/prefs/preferences.h"
#include "state/livetv/live_tv_backend.h"
#include "core/clock.h"
#include "ui/screens/nativeplayer/live_player_internal.h"

#include <algorithm>

using namespace liveplayer;

// Shows what the caller supplied first, then loads the category's channels and starts the refresh
// timer. With neither a category nor a channel, it makes up a channel from the bare address. Each
// wait is followed by a check of self, because the controller can be destroyed while the coroutine
// is suspended.
QCoro::Task<void> LivePlayerController::_bootstrap()
{
    QPointer<LivePlayerController> self(this);
    // The local copy shares ownership, so the backend outlives a suspended call even if the
    // controller goes away.
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    const auto optText = [](const auto &v) { return v ? QString::number(*v) : QStringLiteral("null"); };
    const QString tvg =
        m_givenChannel && m_givenChannel->rawTvProgramString ? *m_givenChannel->rawTvProgramString : QStringLiteral("null");
    qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: bootstrap cat=") + optText(m_categoryId)
            + QStringLiteral(" ch=") + optText(m_channelId) + QStringLiteral(" tvg=") + tvg + QStringLiteral(" urlLen=")
            + QString::number(m_url.size());
    if (m_givenChannel) {
        setChannel(m_givenChannel);
        if (m_programmeStart)
            openAtProgrammeStart(*m_programmeStart);
        _refreshPlaybackUrl();
        TvChannel given = *m_givenChannel;
        // Not awaited: the guide merge runs on its own while the category's list is fetched below.
        _applyEpg(given);
        emit changed();
    }
    if (m_categoryId) {
        const qint64 categoryId = *m_categoryId;
        const std::optional<QList<TvChannel>> list = co_await backend->channels(categoryId);
        if (!self)
            co_return;
        // In the order the channel list shows them, pinned first: channel numbers are places in it.
        QList<TvChannel> channels = list.value_or(QList<TvChannel>());
        const QSet<qint64> pinned = backend->preferences().pinnedTvChannelIds();
        // Stable, so both groups keep their own order: ids 5, 7, 9 with 9 pinned become 9, 5, 7,
        // and a wanted id of 7 then gives cursor 2. An absent or unknown id leaves the cursor at
        // 0.
        std::stable_partition(channels.begin(), channels.end(), [&pinned](const TvChannel &c) { return pinned.contains(c.id); });
        int cursor = 0;
        for (int i = 0; i < channels.size(); ++i)
            if (m_channelId && channels[i].id == *m_channelId) {
                cursor = i;
                break;
            }
        _channels = channels;
        _cursor = cursor;
        emit guideChanged();
        // With a channel supplied by the caller, reset is false, so the offset, jump and pause
        // state is left alone.
        co_await _loadChannelAtCursor(!m_givenChannel.has_value());
        if (!self)
            co_return;
        if (m_givenChannel && !_channels.isEmpty()) {
            co_await _refreshFullChannel();
            if (!self)
                co_return;
        }
        stopTimer(_refreshTimer);
        _refreshTimer = m_clock->start(kRefreshMs, true, [this] { _refreshFullChannel(); });
    } else if (!_channel) {
        TvChannel madeUp;
        madeUp.id = m_channelId.value_or(0);
        madeUp.name = QStringLiteral("ТВ");
        madeUp.url = m_url;
        madeUp.timeshift = true;
        setChannel(madeUp);
        _refreshPlaybackUrl();
        emit changed();
    }
}

QCoro::Task<void> LivePlayerController::_loadChannelAtCursor(bool reset)
{
    if (!m_categoryId || _channels.isEmpty())
        co_return;
    QPointer<LivePlayerController> self(this);
    // The cursor is clamped: 12 in a list of 10 picks index 9. The return on an empty list above
    // keeps the upper bound from becoming -1.
    const TvChannel channel = _channels.at(qBound(0, _cursor, int(_channels.size()) - 1));
    if (reset) {
        _offsetSeconds = 0;
        _jumpto.reset();
        _pausedAt.reset();
        m_guideOpenPending = true;
    }
    setChannel(channel);
    _refreshPlaybackUrl();
    _applyEpg(channel);
    emit changed();
    // A slot connected to changed may have destroyed the controller, and the next call would use
    // it.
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
    // Snapshot from before the waits: finishRefresh checks its id against the channel shown by
    // then and its address against the new one.
    const TvChannel before = *_channel;
    std::optional<TvChannel> full;
    if (m_categoryId) {
        const qint64 categoryId = *m_categoryId;
        const qint64 channelId = before.id;
        full = co_await backend->fullChannel(categoryId, channelId);
        if (!self)
            co_return;
    }
    // Without a category, or when the fetch yields nothing, the channel already shown goes through
    // the merge instead, so its guide can still be updated.
    TvChannel fetched = full.value_or(before);
    const TvChannel merged = co_await backend->mergeBest(fetched);
    if (!self)
        co_return;
    finishRefresh(merged, before.id, before.url);
}

// Ends like _refreshFullChannel, but for a channel the caller already has, so there is no fetch.
// The argument is taken by value because a reference could dangle across the wait.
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
    finishRefresh(merged, requestedId, previousUrl);
}

void LivePlayerController::finishRefresh(const TvChannel &result, qint64 requestedId, const QString &previousUrl)
{
    // Asked for one channel while another is shown now: it would put the
    // other channel's guide and address on screen.
    if (!_channel || _channel->id != requestedId) {
        qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: refresh for channel %1 dropped (now %2)")
                                                .arg(requestedId)
                                                .arg(_channel ? QString::number(_channel->id) : QStringLiteral("none"));
        return;
    }
    qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: EPG past=") + QString::number(result.past.size())
            + QStringLiteral(" current=") + boolText(result.current.has_value()) + QStringLiteral(" future=")
            + QString::number(result.future.size()) + QStringLiteral(" timeshift=") + boolText(result.timeshift)
            + QStringLiteral(" tvg=") + result.rawTvProgramString.value_or(QStringLiteral("null"));
    setChannel(result);
    // An empty guide leaves the pending flag set, so a later refresh that brings entries can still
    // open the strip.
    if (guideCount(result) > 0)
        openGuideForEntries();
    // Compared with the address from before the request, as setChannel has already replaced the
    // one in _channel.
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
    qCInfo(lcNativePlayer).noquote() << QStringLiteral("NativePlayer: applyEpg n=") + QString::number(guideCount(merged))
            + QStringLiteral(" past=") + QString::number(merged.past.size()) + QStringLiteral(" cur=")
            + boolText(merged.current.has_value()) + QStringLiteral(" fut=") + QString::number(merged.future.size())
            + QStringLiteral(" tvg=") + merged.rawTvProgramString.value_or(QStringLiteral("null"));
    if (!_channel) {
        setChannel(merged);
    } else if (_channel->id != merged.id) {
        // The user moved on to another channel meanwhile.
        co_return;
    } else {
        // Built on the channel shown now, not on merged, which started from a copy made before the
        // wait and may be older than a refresh that finished meanwhile.
        setChannel(_channel->copyWithTvProgram(merged.past, merged.current, merged.future, merged.rawTvProgramString,
                                               !merged.current.has_value()));
    }
    if (guideCount(merged) > 0)
        openGuideForEntries();
    emit changed();
}

// An equal channel emits nothing, so a refresh without news does not disturb the listeners of
// guideChanged.
void LivePlayerController::setChannel(const std::optional<TvChannel> &channel)
{
    if (channel == _channel)
        return;
    _channel = channel;
    emit guideChanged();
}

void LivePlayerController::openGuideForEntries()
{
    // A periodic refresh must not bring back a strip the viewer closed.
    if (!m_guideOpenPending)
        return;
    m_guideOpenPending = false;
    _guideOpen = true;
    _controlsVisible = true;
    // Ensures at least one lock and keeps a higher count: 0 becomes 1, 2 stays 2.
    _controlsLocks = qMax(1, _controlsLocks);
    stopTimer(_hideTimer);
    emit uiChanged();
}
