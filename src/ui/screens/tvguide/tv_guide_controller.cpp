/*
 * Drives a programme guide grid: tabs, channel rows, a sliding time window, and a focus that keys
 * and clicks move. start() loads the categories, which loads a tab; setVisibleRows() then queues
 * the rows on screen, and pump() fetches their programmes a few at a time into m_loaded. Cells are
 * worked out anew from m_loaded, m_now and the window whenever rows are read. Focus is a row, an
 * index into that row's full programme list, and a time that keeps vertical moves in one column.
 * Activating an entry plays it or toggles a reminder, depending on its state.
 */
#include "ui/screens/tvguide/tv_guide_controller.h"

#include "data/prefs/preferences.h"
#include "navigation/app_router.h"
#include "state/livetv/app_live_tv_backend.h"
#include "state/livetv/live_tv_backend.h"
#include "state/livetv/tv_reminders.h"
#include "state/livetv/live_tv_opening.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcTvGuide, "vyx.tvguide")

namespace {

// Formats seconds since the epoch as local time.
QString hm(qint64 t)
{
    return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("HH:mm"));
}

} // namespace

TvGuideController::TvGuideController(QObject *parent)
    : ScreenController(parent), m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{ }

TvGuideController::TvGuideController(std::shared_ptr<LiveTvBackend> backend, TvReminders *reminders, QObject *parent)
    : ScreenController(parent), m_backend(std::move(backend)), m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    setReminders(reminders);
}

TvGuideController::~TvGuideController() = default;

void TvGuideController::remindersSet(TvReminders *previous)
{
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    // A changed reminder alters the "reminded" flag of cells, so the rows are read again.
    if (m_reminders)
        connect(m_reminders, &TvReminders::remindersChanged, this, &TvGuideController::rowsChanged);
    emit rowsChanged();
}

void TvGuideController::ensureBackend()
{
    if (!m_backend)
        m_backend = AppLiveTvBackend::fromShared(m_repository, m_appViewModel, m_preferences);
}

void TvGuideController::setClock(std::function<qint64()> nowSeconds)
{
    // Takes effect at the next start() or tick(); the current m_now is not recalculated.
    m_clock = std::move(nowSeconds);
}

void TvGuideController::configure(const QVariantMap &params)
{
    const QVariant v = params.value(QStringLiteral("categoryId"));
    bool ok = false;
    const qint64 id = v.toLongLong(&ok);
    // A missing, null or non-numeric categoryId means the favourites tab. The text "12" converts
    // and selects category 12.
    configure(v.isValid() && !v.isNull() && ok ? std::optional<qint64>(id) : std::nullopt);
}

void TvGuideController::configure(std::optional<qint64> categoryId)
{
    // Only stores the choice and loads nothing, so it belongs before start(). Whether the category
    // exists is checked later, in loadCategories().
    m_categoryId = categoryId;
    m_favoritesTab = !categoryId;
}

void TvGuideController::start()
{
    if (m_started)
        return;
    ensureBackend();
    if (!m_backend) {
        qCWarning(lcTvGuide).noquote() << "TvGuideScreen: started without repository, state or settings";
        return;
    }
    m_started = true;
    // The clock is read once, so the window and the focus time start from the same moment.
    m_now = m_clock();
    m_windowStart = TvGuideGrid::windowStartFor(m_now);
    m_focusTime = m_now;
    m_clockTimer = startTimer(kClockMs);
    emit windowChanged();
    loadCategories();
}

void TvGuideController::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_clockTimer)
        tick();
}

void TvGuideController::tick()
{
    // Only the present time moves, not the window. The rows are announced too because the
    // programme lists are computed from m_now.
    m_now = m_clock();
    emit windowChanged();
    emit rowsChanged();
}

bool TvGuideController::hasFavorites() const
{
    return m_backend && !m_backend->preferences().pinnedTvChannelIds().isEmpty();
}

QStringList TvGuideController::tabNames() const
{
    QStringList names;
    if (hasFavorites())
        names << kFavorites;
    for (const TvChannelCategory &c : m_categories)
        names << c.name;
    return names;
}

int TvGuideController::selectedTab() const
{
    const int offset = hasFavorites() ? 1 : 0;
    // Favourites is the first tab whenever it is selected. Otherwise the offset makes room for it:
    // with pinned channels, category 2 is tab 3. A category missing from the list gives -1, which
    // loadCategories() relies on.
    if (m_favoritesTab)
        return 0;
    for (int i = 0; i < m_categories.size(); ++i)
        if (m_categoryId && m_categories[i].id == *m_categoryId)
            return i + offset;
    return -1;
}

void TvGuideController::selectTab(int index)
{
    const int offset = hasFavorites() ? 1 : 0;
    if (index < 0 || index >= m_categories.size() + offset)
        return;
    m_favoritesTab = offset && index == 0;
    m_categoryId = m_favoritesTab ? std::nullopt : std::optional<qint64>(m_categories.at(index - offset).id);
    emit tabsChanged();
    // The raised number makes a tab load still waiting for its reply drop that reply.
    loadTab(++m_selection);
}

QCoro::Task<void> TvGuideController::loadCategories()
{
    QPointer<TvGuideController> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    const auto categories = co_await backend->categories();
    if (!self)
        co_return;
    m_categories = categories.value_or(QList<TvChannelCategory>());
    // The requested tab may not exist. Favourites without pins, no category at all, or an id
    // absent from the list all fall back to the first category, and this is settled before the
    // tabs are announced.
    if (m_favoritesTab && !hasFavorites())
        m_favoritesTab = false;
    if (!m_favoritesTab && (!m_categoryId || selectedTab() < 0) && !m_categories.isEmpty())
        m_categoryId = m_categories.first().id;
    emit tabsChanged();
    co_await loadTab(++m_selection);
}

QCoro::Task<void> TvGuideController::loadTab(int selection)
{
    QPointer<TvGuideController> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    m_loading = true;
    // The rows and the queue belong to the old tab and are emptied before the wait. m_loaded,
    // m_pending and m_inFlight are kept: loaded programmes can be reused, and requests already
    // sent will still report back.
    m_channels.clear();
    m_queue.clear();
    m_focusRow = 0;
    m_focusCell = -1;
    emit rowsChanged();
    emit focusChanged();
    QList<TvChannel> channels;
    if (m_favoritesTab) {
        const QList<TvChannelCategory> categories = m_categories;
        const auto pinned = co_await LiveTvOpening::pinnedChannels(backend, categories);
        // A newer tab load has set m_loading for itself, so an outdated one must leave without
        // touching the state.
        if (!self || selection != m_selection)
            co_return;
        for (const auto &[channel, categoryId] : pinned) {
            channels << channel;
            m_categoryOf.insert(channel.id, categoryId);
        }
    } else if (m_categoryId) {
        const qint64 categoryId = *m_categoryId;
        const auto list = co_await backend->channels(categoryId);
        if (!self || selection != m_selection)
            co_return;
        channels = list.value_or(QList<TvChannel>());
        for (const TvChannel &c : std::as_const(channels))
            m_categoryOf.insert(c.id, categoryId);
    }
    m_channels = channels;
    m_loading = false;
    emit rowsChanged();
    // m_focusTime survives a tab change, so focus looks for the same time in the new first row. If
    // that row is not loaded yet, no cell is found and loadRow() tries again.
    placeFocusAt(m_focusTime);
}

qint64 TvGuideController::categoryOf(qint64 channelId) const
{
    // A channel without a noted category takes that of the selected tab, or 0 when there is none.
    return m_categoryOf.value(channelId, m_categoryId.value_or(0));
}

void TvGuideController::setVisibleRows(int first, int last)
{
    if (!m_started)
        return;
    // Rows are clamped to the list: -2 to 50 with 20 channels becomes 0 to 19. An empty list gives
    // a last row of -1 and the loop does not run.
    first = qMax(0, first);
    last = qMin(int(m_channels.size()) - 1, last);
    for (int i = first; i <= last; ++i) {
        const qint64 id = m_channels.at(i).id;
        // A channel that is loaded, requested or queued is skipped, so repeated scrolling over it
        // does not send another request.
        if (m_loaded.contains(id) || m_pending.contains(id) || m_queue.contains(id))
            continue;
        m_queue << id;
    }
    pump();
}

void TvGuideController::pump()
{
    // Runs until kMaxRequests are under way or the queue is empty. Each finished loadRow() calls
    // it again to fill the freed place.
    while (m_inFlight < kMaxRequests && !m_queue.isEmpty()) {
        const qint64 id = m_queue.takeFirst();
        // The bookkeeping comes before loadRow(), which starts at once and may finish before it
        // returns; it would then lower m_inFlight and call pump() itself.
        m_pending.insert(id);
        ++m_inFlight;
        ++m_requestsMade;
        loadRow(id, m_selection);
    }
}

QCoro::Task<void> TvGuideController::loadRow(qint64 channelId, int selection)
{
    Q_UNUSED(selection);
    QPointer<TvGuideController> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    const qint64 categoryId = categoryOf(channelId);
    const std::optional<TvChannel> full = co_await backend->fullChannel(categoryId, channelId);
    if (!self)
        co_return;
    // Done for every reply, even after a tab change, because the request held one of the limited
    // places. The record is kept as well, since m_loaded goes by channel id and not by tab.
    --m_inFlight;
    m_pending.remove(channelId);
    // A failed request leaves the channel's own record: it shows what it has.
    TvChannel record;
    if (full) {
        record = *full;
    } else {
        for (const TvChannel &c : std::as_const(m_channels))
            if (c.id == channelId)
                record = c;
        // If the tab has changed, the loop may find nothing, so the id is set in any case.
        record.id = channelId;
    }
    // A failed request is stored too, so setVisibleRows() does not ask for this channel again.
    m_loaded.insert(channelId, record);
    emit rowsChanged();
    // Focus is placed only if this is the focused row and it has no cell yet; a cell the user
    // already reached stays where it is.
    if (m_focusRow < m_channels.size() && m_channels.at(m_focusRow).id == channelId && m_focusCell < 0)
        placeFocusAt(m_focusTime);
    pump();
}

std::optional<TvChannel> TvGuideController::loadedChannel(qint64 id) const
{
    if (!m_loaded.contains(id))
        return std::nullopt;
    return m_loaded.value(id);
}

QList<TvGuideCell> TvGuideController::programmesOf(int row) const
{
    if (row < 0 || row >= m_channels.size())
        return {};
    // An unloaded channel and one without programmes both give an empty list; callers that need
    // the difference look in m_loaded.
    const auto it = m_loaded.constFind(m_channels.at(row).id);
    if (it == m_loaded.constEnd())
        return {};
    return TvGuideGrid::programmes(*it, m_now);
}

QVariantList TvGuideController::rowsVariant() const
{
    QVariantList rows;
    const qint64 from = m_windowStart;
    const qint64 to = m_windowStart + m_windowSeconds;
    const double span = double(m_windowSeconds);
    for (int r = 0; r < m_channels.size(); ++r) {
        const TvChannel &channel = m_channels.at(r);
        const bool loaded = m_loaded.contains(channel.id);
        const QList<TvGuideCell> programmes = programmesOf(r);
        QVariantList cells;
        for (int i = 0; i < programmes.size(); ++i) {
            const TvGuideCell &p = programmes.at(i);
            // An entry that ends exactly where the window starts, or starts where it ends, is left
            // out, so no cell has zero width.
            if (p.end <= from || p.start >= to)
                continue;
            // Cells are clipped to the window and given as fractions of it. In a 7200 second
            // window, an entry that began earlier and ends 1800 seconds in gets x 0 and w 0.25.
            const qint64 a = qMax(p.start, from);
            const qint64 b = qMin(p.end, to);
            // The index counts the channel's whole programme list, not the visible cells, because
            // focusCell() and focusedProgramme() look it up there.
            cells << QVariantMap{{QStringLiteral("index"), i},
                                 {QStringLiteral("title"), p.title},
                                 {QStringLiteral("time"), hm(p.programStart) + QStringLiteral(" – ") + hm(p.programEnd)},
                                 {QStringLiteral("x"), double(a - from) / span},
                                 {QStringLiteral("w"), double(b - a) / span},
                                 {QStringLiteral("state"), TvGuideGrid::stateName(p.state)},
                                 {QStringLiteral("dimmed"), p.state == TvGuideCell::State::Past && !p.catchup},
                                 {QStringLiteral("reminded"), m_reminders && m_reminders->contains(channel.id, p.programStart)}};
        }
        // Only a loaded row gets this full-width filler; one still loading has no cells. Its index
        // of -1 makes focusCell() select the row without an entry, and activate() then opens the
        // channel live.
        if (loaded && programmes.isEmpty())
            cells << QVariantMap{{QStringLiteral("index"), -1},       {QStringLiteral("title"), kNoProgram},
                                 {QStringLiteral("time"), QString()}, {QStringLiteral("x"), 0.0},
                                 {QStringLiteral("w"), 1.0},          {QStringLiteral("state"), QStringLiteral("none")},
                                 {QStringLiteral("dimmed"), true},    {QStringLiteral("reminded"), false}};
        rows << QVariantMap{{QStringLiteral("id"), channel.id},
                            {QStringLiteral("name"), channel.name},
                            {QStringLiteral("logo"), channel.logo},
                            {QStringLiteral("loaded"), loaded},
                            {QStringLiteral("cells"), cells}};
    }
    return rows;
}

QVariantList TvGuideController::timeMarks() const
{
    QVariantList out;
    // Marks use the same fractions as the cells, so they line up: 1800 seconds into a 7200 second
    // window is 0.25.
    for (qint64 t : TvGuideGrid::marks(m_windowStart, m_windowStart + m_windowSeconds))
        out << QVariantMap{{QStringLiteral("label"), hm(t)},
                           {QStringLiteral("x"), double(t - m_windowStart) / double(m_windowSeconds)}};
    return out;
}

std::optional<TvGuideCell> TvGuideController::focusedProgramme() const
{
    const QList<TvGuideCell> programmes = programmesOf(m_focusRow);
    if (m_focusCell < 0 || m_focusCell >= programmes.size())
        return std::nullopt;
    return programmes.at(m_focusCell);
}

qint64 TvGuideController::focusedChannelId() const
{
    return m_focusRow >= 0 && m_focusRow < m_channels.size() ? m_channels.at(m_focusRow).id : -1;
}

void TvGuideController::placeFocusAt(qint64 time)
{
    const QList<TvGuideCell> programmes = programmesOf(m_focusRow);
    int best = -1;
    qint64 bestDistance = 0;
    for (int i = 0; i < programmes.size(); ++i) {
        const TvGuideCell &p = programmes.at(i);
        // The distance is 0 inside an entry, whose end is exclusive; the added 1 keeps its end
        // time from counting as inside. At time 200, entry 100–200 has distance 1 and entry
        // 200–300 has 0, so the second wins. On equal distances the earlier one stays.
        const qint64 d = time < p.start ? p.start - time : (time >= p.end ? time - p.end + 1 : 0);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // Stays -1 for a row without programmes, and revealFocus() then leaves the window alone.
    // m_focusTime is not changed here.
    m_focusCell = best;
    revealFocus();
    emit focusChanged();
}

std::pair<qint64, qint64> TvGuideController::guideBounds() const
{
    qint64 first = 0;
    qint64 last = 0;
    bool any = false;
    for (const TvChannel &c : std::as_const(m_channels)) {
        const auto it = m_loaded.constFind(c.id);
        if (it == m_loaded.constEnd())
            continue;
        const QList<TvGuideCell> programmes = TvGuideGrid::programmes(*it, m_now);
        if (programmes.isEmpty())
            continue;
        // Taking only the first start and the last end relies on the programmes being in time
        // order.
        first = any ? qMin(first, programmes.first().start) : programmes.first().start;
        last = any ? qMax(last, programmes.last().end) : programmes.last().end;
        any = true;
    }
    if (!any)
        return {m_windowStart, m_windowStart};
    // The upper bound is a window start, not an end: programmes from 1000 to 20000 with a 7200
    // second window allow starts from 1000 to 12800. A guide shorter than the window allows only
    // its first start.
    return {first, qMax(first, last - m_windowSeconds)};
}

void TvGuideController::setWindowStart(qint64 start)
{
    const auto [low, high] = guideBounds();
    // The limits are widened to include the current start, so a window already outside the guide
    // does not jump. With limits 1000 to 12800 and the window at 500, a request for 200 stays at
    // 500 and one for 700 is accepted.
    start = qBound(qMin(low, m_windowStart), start, qMax(high, m_windowStart));
    if (start == m_windowStart)
        return;
    m_windowStart = start;
    emit windowChanged();
    emit rowsChanged();
}

void TvGuideController::revealFocus()
{
    const auto p = focusedProgramme();
    if (!p)
        return;
    const qint64 half = m_windowSeconds / 2;
    // Half a window at a time, as far as the programme needs.
    qint64 start = m_windowStart;
    // With a 7200 second window at 0 and an entry starting at 8000, one step to 3600 is enough.
    // Part of the entry being visible suffices. The start is set directly, without the limits of
    // setWindowStart().
    while (p->start >= start + m_windowSeconds)
        start += half;
    while (p->end <= start)
        start -= half;
    if (start != m_windowStart) {
        m_windowStart = start;
        emit windowChanged();
        emit rowsChanged();
    }
}

void TvGuideController::moveRow(int delta)
{
    const int row = qBound(0, m_focusRow + delta, int(m_channels.size()) - 1);
    if (row == m_focusRow || m_channels.isEmpty())
        return;
    m_focusRow = row;
    // Uses the remembered time, not the middle of the cell just left, so moving down through long
    // and short programmes does not drift sideways.
    placeFocusAt(m_focusTime);
}

void TvGuideController::moveCell(int delta)
{
    const QList<TvGuideCell> programmes = programmesOf(m_focusRow);
    const int target = m_focusCell + delta;
    if (programmes.isEmpty() || m_focusCell < 0 || target < 0 || target >= programmes.size()) {
        // At the guide's first or last entry, or a row without one: only the window moves.
        if (programmes.isEmpty())
            setWindowStart(m_windowStart + delta * (m_windowSeconds / 2));
        return;
    }
    m_focusCell = target;
    // Comes before the time is computed, because it may move the window that the visible part
    // depends on.
    revealFocus();
    const TvGuideCell &p = programmes.at(target);
    const qint64 a = qMax(p.start, m_windowStart);
    const qint64 b = qMin(p.end, m_windowStart + m_windowSeconds);
    // The middle of the visible part becomes the time for later row moves. In a window from 0 to
    // 7200, an entry from 6000 to 10000 gives 6600.
    m_focusTime = (a + b) / 2;
    emit focusChanged();
}

void TvGuideController::focusCell(int row, int cell)
{
    if (row < 0 || row >= m_channels.size())
        return;
    m_focusRow = row;
    const QList<TvGuideCell> programmes = programmesOf(row);
    // A cell outside the list, including the filler's -1, leaves the row focused without an entry.
    m_focusCell = cell >= 0 && cell < programmes.size() ? cell : -1;
    if (m_focusCell >= 0) {
        const TvGuideCell &p = programmes.at(m_focusCell);
        m_focusTime = (qMax(p.start, m_windowStart) + qMin(p.end, m_windowStart + m_windowSeconds)) / 2;
    }
    emit focusChanged();
}

void TvGuideController::scrollTime(qint64 seconds)
{
    // Focus stays on its entry, even when that scrolls out of view.
    setWindowStart(m_windowStart + seconds);
}

bool TvGuideController::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        moveRow(-1);
        // The key counts as handled even when focus could not move any further; only keys outside
        // this list are left to the caller.
        return true;
    case Qt::Key_Down:
        moveRow(1);
        return true;
    case Qt::Key_Left:
        moveCell(-1);
        return true;
    case Qt::Key_Right:
        moveCell(1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
    case Qt::Key_Space:
        activate();
        return true;
    default:
        return false;
    }
}

void TvGuideController::activateAt(int row, int cell)
{
    // activate() takes its target from the focus, so the focus has to move first.
    focusCell(row, cell);
    activate();
}

void TvGuideController::activate()
{
    if (m_focusRow < 0 || m_focusRow >= m_channels.size() || !m_backend)
        return;
    const qint64 id = m_channels.at(m_focusRow).id;
    // A row that is not loaded yet can still be opened, with the shorter record from the channel
    // list.
    const TvChannel channel = m_loaded.value(id, m_channels.at(m_focusRow));
    const auto p = focusedProgramme();
    if (!p) {
        // No start time means live viewing. A past entry passes its programStart instead, so that
        // playback begins with that programme.
        open(channel, categoryOf(id), std::nullopt);
        return;
    }
    switch (p->state) {
    case TvGuideCell::State::Past:
        if (!p->catchup) {
            emit snackBar(kNoRecording, kSnackMs);
            return;
        }
        open(channel, categoryOf(id), p->programStart);
        return;
    case TvGuideCell::State::Now:
        open(channel, categoryOf(id), std::nullopt);
        return;
    case TvGuideCell::State::Future:
        // An upcoming entry opens nothing: it sets or clears its reminder, and without a reminders
        // object nothing happens.
        if (m_reminders) {
            const bool set = m_reminders->toggle(id, channel.name, p->title, p->programStart, p->programEnd);
            emit reminderToggled(id, p->programStart, set);
        }
        return;
    }
}

// The channel comes by value, so it stays valid if the rows change during the wait for the
// account.
QCoro::Task<void> TvGuideController::open(TvChannel channel, qint64 categoryId, std::optional<qint64> programmeStart)
{
    QPointer<TvGuideController> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    if (const auto early = LiveTvOpening::checkBeforeAccount(channel, *backend)) {
        if (early->kind == LiveTvOpening::Decision::Kind::Login)
            emit loginSuggested();
        else
            emit snackBar(early->text, kSnackMs);
        co_return;
    }
    co_await LiveTvOpening::ensureAccount(backend);
    if (!self)
        co_return;
    const auto decision = LiveTvOpening::decideWithAccount(channel, *backend);
    if (decision.kind != LiveTvOpening::Decision::Kind::Open) {
        if (!decision.text.isEmpty() && decision.kind == LiveTvOpening::Decision::Kind::Refused)
            emit snackBar(decision.text, kSnackMs);
        co_return;
    }
    if (auto *router = qobject_cast<AppRouter *>(m_router.data()))
        router->openChannel(decision.text, categoryId, channel.id, channel, programmeStart);
    // Live viewing is reported as a start of 0.
    emit channelOpened(channel.id, programmeStart.value_or(0));
}

// Finds a channel by id alone by asking for each category's channels in turn, and stops at the
// first match. It uses no member, and the router is a QPointer because it may be gone after the
// waits. A category whose list fails counts as empty and the search goes on. A refusal ends it
// without a message.
QCoro::Task<void> TvGuideController::openChannelById(std::shared_ptr<LiveTvBackend> backend, QPointer<QObject> router,
                                                     qint64 channelId)
{
    const auto categories = co_await backend->categories();
    for (const TvChannelCategory &category : categories.value_or(QList<TvChannelCategory>())) {
        const qint64 categoryId = category.id;
        const auto channels = co_await backend->channels(categoryId);
        for (const TvChannel &c : channels.value_or(QList<TvChannel>())) {
            if (c.id != channelId)
                continue;
            if (LiveTvOpening::checkBeforeAccount(c, *backend))
                co_return;
            co_await LiveTvOpening::ensureAccount(backend);
            const auto decision = LiveTvOpening::decideWithAccount(c, *backend);
            if (decision.kind == LiveTvOpening::Decision::Kind::Open)
                if (auto *r = qobject_cast<AppRouter *>(router.data()))
                    r->openChannel(decision.text, categoryId, c.id, c);
            co_return;
        }
    }
    qCWarning(lcTvGuide).noquote() << QStringLiteral("TvGuide: reminder channel %1 not found").arg(channelId);
}
