// The façade: seams, route parameters, start, and the values derived from the channel and the clock.
#include "ui/screens/nativeplayer/live_player_controller.h"
#include "ui/screens/nativeplayer/live_media_session.h"

#include "data/prefs/preferences.h"
#include "data/repository/main_repository.h"
#include "state/app_view_model.h"
#include "core/clock.h"
#include "core/system_clock.h"
#include "player/fullscreen_window.h"
#include "ui/screens/nativeplayer/live_player_internal.h"
#include "ui/screens/nativeplayer/quick_player_window.h"
#include "state/livetv/app_live_tv_backend.h"
#include "state/livetv/live_tv_backend.h"
#include "state/livetv/tv_reminders.h"

#include <tuple>

Q_LOGGING_CATEGORY(lcNativePlayer, "vyx.nativeplayer")

using namespace liveplayer;

LivePlayerController::LivePlayerController(QObject *parent) : ScreenController(parent), m_clock(std::make_shared<SystemClock>())
{
    // The desktop's media controls follow this player.
    new LiveMediaSession(this);
    // A new list rebuilds the guide's rows, which loses the focus and the scroll
    // position, so the rows change only when their content does.
    connect(this, &LivePlayerController::guideChanged, this, &LivePlayerController::updateProgramRows);
    connect(this, &LivePlayerController::changed, this, &LivePlayerController::timelineChanged);
    // The scrubber is drawn anew when the controls come back.
    connect(this, &LivePlayerController::uiChanged, this, &LivePlayerController::timelineChanged);
    // The overlay's now/next come from the channel's guide as it arrives.
    connect(this, &LivePlayerController::guideChanged, this, [this] {
        if (osdVisible())
            emit osdChanged();
    });
}

// The new rows are compared with those last handed out. The programs property reads
// m_shownPrograms, so what the screen sees changes only together with programsChanged().
void LivePlayerController::updateProgramRows()
{
    QVariantList rows = programRows();
    if (rows == m_shownPrograms)
        return;
    m_shownPrograms = std::move(rows);
    emit programsChanged();
}

// The guide rows carry the reminders' bell.
void LivePlayerController::remindersSet(TvReminders *previous)
{
    // The old reminders object may live on, so its connections are cut to keep its changes from
    // rebuilding these rows.
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (m_reminders)
        connect(m_reminders, &TvReminders::remindersChanged, this, &LivePlayerController::updateProgramRows);
    updateProgramRows();
}

LivePlayerController::~LivePlayerController()
{
    // The timer callbacks capture this object, so none may be left running once it is gone.
    for (int *id :
         {&_refreshTimer, &_hideTimer, &_clockTimer, &_fsHintTimer, &m_flashTimer, &m_noticeTimer, &m_osdTimer, &m_numberTimer})
        stopTimer(*id);
    if (m_window)
        m_window->removeEventFilter(this);
    // Leaving the screen leaves window full screen too.
    if (m_playerWindow) {
        // An exception that leaves a destructor ends the program, so whatever the window throws
        // stops here.
        try {
            if (m_playerWindow->isFullScreen())
                m_playerWindow->setFullScreen(false);
        } catch (...) { }
    }
}

void LivePlayerController::setBackend(std::shared_ptr<LiveTvBackend> backend)
{
    m_backend = std::move(backend);
}

// Timer ids belong to the clock that gave them. Changing the clock after start() would send old
// ids to the new one, where they mean nothing.
void LivePlayerController::setClock(std::shared_ptr<Clock> clock)
{
    m_clock = std::move(clock);
}

void LivePlayerController::setPlayerWindow(std::shared_ptr<FullScreenWindow> window)
{
    m_playerWindow = std::move(window);
}

void LivePlayerController::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    // The old window loses both the filter and the state connection, or its keys and full-screen
    // changes would still drive this player.
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (window) {
        // Takes the place of a window given earlier through setPlayerWindow().
        m_playerWindow = std::make_shared<QuickPlayerWindow>(window);
        // One key handler for the screen's lifetime that sees every key first,
        // also while the browser view holds the focus.
        window->installEventFilter(this);
        connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
            const bool on = state == Qt::WindowFullScreen;
            // Comparing with the flag drops reports of a state the player already knows, such as
            // one it set itself. Any state other than full screen, minimised included, counts as
            // having left it.
            if (on && !_osFullscreen)
                windowEnteredFullscreen();
            else if (!on && _osFullscreen)
                windowLeftFullscreen();
        });
    }
    emit sharedChanged();
}

// A backend set beforehand is kept. The result can still be null, which start() checks.
void LivePlayerController::ensureBackend()
{
    if (!m_backend)
        m_backend = AppLiveTvBackend::fromShared(m_repository, m_appViewModel, m_preferences);
}

qint64 LivePlayerController::nowMs() const
{
    return m_clock->nowMs();
}

// Zero means no timer. The id is taken by reference and cleared, so repeated calls do no harm and
// hideTimerRunning() and refreshTimerRunning() stay right.
void LivePlayerController::stopTimer(int &id)
{
    if (id && m_clock)
        m_clock->stop(id);
    id = 0;
}

void LivePlayerController::configure(const QVariantMap &params)
{
    // Missing, null and unreadable values all become "none" instead of 0, which would pass for a
    // real id. The text "12" gives 12, "abc" gives none.
    const auto integer = [](const QVariant &v) -> std::optional<qint64> {
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    };
    const QVariant ch = params.value(QStringLiteral("channel"));
    std::optional<TvChannel> channel;
    // Only a variant that holds exactly a TvChannel is taken; anything else counts as no channel
    // given.
    if (ch.metaType() == QMetaType::fromType<TvChannel>())
        channel = ch.value<TvChannel>();
    configure(params.value(QStringLiteral("url")).toString(), integer(params.value(QStringLiteral("categoryId"))),
              integer(params.value(QStringLiteral("channelId"))), channel);
    // The other configure() does not touch the programme start, so it is set separately, to none
    // when the parameter is absent.
    setProgrammeStart(integer(params.value(QStringLiteral("programmeStart"))));
}

void LivePlayerController::configure(const QString &url, std::optional<qint64> categoryId, std::optional<qint64> channelId,
                                     std::optional<TvChannel> channel)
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
    // m_started is still false here, so a later start() can try again once a backend can be made.
    if (!m_backend) {
        qCWarning(lcNativePlayer).noquote() << "NativePlayer: started without repository, state or settings";
        return;
    }
    m_started = true;
    // Set before the first values are derived, so that nothing is reckoned from a clock at 0.
    _now = nowMs();
    // A coroutine: it returns at its first wait, so the lines below may run before the channel
    // data has arrived.
    _bootstrap();
    _clockTimer = m_clock->start(kClockMs, true, [this] { tick(); });
    _showControls();
    _refreshPlaybackUrl();
    _syncFullscreenFlag();
    emit changed();
}

// Every notification redraws the window, which on a software renderer costs
// a good share of a core per second: the clock says only what it changed,
// and the moving timeline only while the controls show it.
void LivePlayerController::tick()
{
    const auto shown = [this] {
        return std::make_tuple(viewUrl(), title(), statusText(), statusLive(), _selectedProgramIndex());
    };
    // The values are taken before and after _now moves. If the selected programme goes from 3 to
    // 4, changed() goes out and brings timelineChanged() with it through the constructor's
    // connection, so the two are never both needed here.
    const auto before = shown();
    _now = nowMs();
    if (shown() != before)
        emit changed();
    else if (_controlsVisible)
        emit timelineChanged();
}

// Depends on the channel alone, "tv_42" for id 42 and "tv_0" without one, so a new address on the
// same channel keeps the key.
QString LivePlayerController::viewKey() const
{
    return QStringLiteral("tv_") + QString::number(_channel ? _channel->id : 0);
}

// The order of past, current and future is what every programme index counts on, including
// _futureStartIndex() and the guide rows.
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

// Five past entries and a current one give 6; without a current one the future starts at 5.
int LivePlayerController::_futureStartIndex() const
{
    return _channel ? int(_channel->past.size()) + (_channel->current ? 1 : 0) : 0;
}

// Picks the last entry that has begun by the player's moment. With starts at 10:00, 11:00 and
// 12:00, a moment of 11:30 gives 1, and 09:00 falls back to 0. Entries without a readable start
// are passed over, and an empty guide gives -1. As the loop runs to the end, the list has to be in
// time order.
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
        // The selected entry may already be over. If it ran until 11:00 and the next starts at
        // 11:30, a moment of 11:10 shows the channel's name alone, as does an entry without a
        // readable stop.
        if (stop && _playerMoment() <= stop->toMSecsSinceEpoch())
            return _channel->name + QStringLiteral(" — ") + p.title;
    }
    return _channel->name;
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

// Both times must be readable; if either is not, both raw texts are shown, so the two forms never
// mix in one row.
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
    auto *reminders = m_reminders.data();
    for (int i = 0; i < programs.size(); ++i) {
        const std::optional<QDateTime> start = programs[i].start();
        // Reminders are looked up by channel and start in whole seconds, not the milliseconds used
        // elsewhere here. An entry without a readable start cannot carry the bell.
        const bool reminded = reminders && _channel && start && reminders->contains(_channel->id, start->toSecsSinceEpoch());
        out << QVariantMap{{QStringLiteral("title"), programs[i].title},
                           {QStringLiteral("time"), timeRange(programs[i])},
                           {QStringLiteral("future"), i >= future},
                           {QStringLiteral("reminded"), reminded}};
    }
    return out;
}

// The current channel is marked by its place in the list, so the rows depend on _cursor as well as
// on the channels, and guideChanged() has to follow a change of either.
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
