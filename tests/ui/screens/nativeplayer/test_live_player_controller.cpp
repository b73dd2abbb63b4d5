// The live player's decisions on a manual clock: time shift, pause, guide
// entries, channel switching, the controls and the order of Escape.
#include "../tvchannels/tv_test_data.h"

#include "ui/screens/nativeplayer/live_player_controller.h"
#include "testing/manual_clock.h"
#include "testing/memory_player_window.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTest>

namespace {

// 2026-03-01 12:00:00 UTC; the test runs in UTC.
const qint64 kNow = 1772366400000;

// Guide times are written relative to kNow: at(-600) is 11:50 and at(1200) is 12:20. They stay
// fixed when a test advances its clock.
QDateTime at(qint64 secondsFromNow)
{
    return QDateTime::fromMSecsSinceEpoch(kNow + secondsFromNow * 1000, Qt::UTC);
}

// Two past programmes (the older one with a catch-up playlist), a current
// one and two to come.
TvChannel withGuide(qint64 id, const QString &name, bool timeshift = true)
{
    // The guide's rows are numbered in the order past, current, future, so the tests' indexes are
    // 0 and 1 for the past, 2 for the current one, 3 and 4 for those to come. The entries touch
    // without gaps, from two hours back to two and a half hours ahead, so any moment between them
    // belongs to a programme.
    TvChannel c = tvtest::channel(id, name, timeshift);
    const QString utc = QStringLiteral("video.m3u8?utc=%1").arg((kNow - 7200 * 1000) / 1000);
    c.past = {tvtest::program(name + QStringLiteral(" утро"), at(-7200), at(-3600), utc),
              tvtest::program(name + QStringLiteral(" день"), at(-3600), at(-600))};
    // The current entry's playlist is the plain live one, without a start time, so picking it
    // gives the live address.
    c.current = tvtest::program(name + QStringLiteral(" сейчас"), at(-600), at(1200), QStringLiteral("video.m3u8"));
    c.future = {tvtest::program(name + QStringLiteral(" вечер"), at(1200), at(4800)),
                tvtest::program(name + QStringLiteral(" ночь"), at(4800), at(9000))};
    return c;
}

// The address expected at the live edge, with the server and both tokens already filled into the
// channel's address pattern.
QString live(qint64 id)
{
    return QStringLiteral("https://tv.example/play/%1/tvtok/ukey/video.m3u8").arg(id);
}

// The address expected for a shifted position. The number is an absolute time in epoch seconds
// counted from kNow: utc(1, -60) ends in 1772366340. After the clock has moved, the argument is
// still relative to noon, not to the controller's current offset.
QString utc(qint64 id, qint64 secondsFromNow)
{
    return QStringLiteral("https://tv.example/play/%1/tvtok/ukey/video.m3u8?utc=%2").arg(id).arg(kNow / 1000 + secondsFromNow);
}

} // namespace

// Each test drives a real controller through keys or direct calls and reads back its offset,
// address, texts and signals. Timers run on the manual clock, so clock->advance() fires them
// without waiting, while delayed backend answers need the real event loop, through QTRY macros or
// qWait(). Mixing up the two makes a test pass or fail for the wrong reason.
class TestLivePlayerController : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // These three are shared with the controller: a test changes the backend's records, the time
    // or the window's behaviour through them while the controller is running.
    std::shared_ptr<FixedLiveTvBackend> backend;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<MemoryPlayerWindow> window;

    // Builds a started controller. The backend, clock and window are handed over before
    // configure() and start(), so opening the channel already uses them. A test that needs special
    // records or delays has to put them into the backend before calling this.
    std::unique_ptr<LivePlayerController> player(std::optional<qint64> categoryId, std::optional<qint64> channelId,
                                                 std::optional<TvChannel> channel, const QString &url = {})
    {
        auto p = std::make_unique<LivePlayerController>();
        p->setBackend(backend);
        p->setClock(clock);
        p->setPlayerWindow(window);
        p->configure(url, categoryId, channelId, std::move(channel));
        p->start();
        return p;
    }
    // A channel record opened without a category: no list, no periodic refresh.
    std::unique_ptr<LivePlayerController> single(const TvChannel &c) { return player(std::nullopt, c.id, c); }

private slots:
    // Qt Test runs this before each test function and each data row, so call counters, channel
    // records and the time start afresh. The temporary directory belongs to the test object and
    // outlives them.
    void init()
    {
        backend = tvtest::backend(dir);
        clock = std::make_shared<ManualClock>(kNow);
        window = std::make_shared<MemoryPlayerWindow>();
    }

    // The hour appears from 3600 seconds on and is not padded: 3599 gives -59:59, while 3725 is 1
    // hour, 2 minutes and 5 seconds and gives -1:02:05. When paused, the text is the time of day
    // of the picture, so 75 seconds behind noon reads 11:58:45.
    void formats_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("expected");
        QTest::addRow("live") << false << qint64(0) << QStringLiteral("Онлайн");
        QTest::addRow("75 s back") << false << qint64(-75) << QStringLiteral("-01:15");
        QTest::addRow("3725 s back") << false << qint64(-3725) << QStringLiteral("-1:02:05");
        QTest::addRow("just under an hour") << false << qint64(-3599) << QStringLiteral("-59:59");
        QTest::addRow("ten hours") << false << qint64(-36000) << QStringLiteral("-10:00:00");
        QTest::addRow("paused live") << true << qint64(0) << QStringLiteral("Пауза: 12:00:00");
        QTest::addRow("paused 75 s back") << true << qint64(-75) << QStringLiteral("Пауза: 11:58:45");
    }
    void formats()
    {
        QFETCH(bool, paused);
        QFETCH(qint64, offset);
        QFETCH(QString, expected);
        // The function takes all it needs as arguments, so no controller is built. The moment of
        // pausing is passed just for the paused rows.
        QCOMPARE(LivePlayerController::_statusText(paused, offset, paused ? std::optional<qint64>(kNow) : std::nullopt),
                 expected);
    }

    void guideRowTimes()
    {
        QCOMPARE(LivePlayerController::timeRange(tvtest::program({}, at(-600), at(1200))), QStringLiteral("11:50 – 12:20"));
        // If either end cannot be read as a time, both are shown as they came, even though this
        // start could have been formatted.
        const TvProgram unreadable{QStringLiteral("x"), QStringLiteral("2026-03-01T11:50:00Z"), QStringLiteral("скоро"), {}};
        QCOMPARE(LivePlayerController::timeRange(unreadable), QStringLiteral("2026-03-01T11:50:00Z – скоро"));
    }

    // One rewind or forward key moves 20 seconds, and the position cannot pass the live edge. J,
    // J, L therefore goes -20, -40, -20, and Right at the live edge stays at 0 but still flashes.
    // Going live shows no symbol of its own, so the one from the rewind before it remains.
    void keys_data()
    {
        QTest::addColumn<bool>("timeshift");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("flash");
        QTest::addRow("right while live stays live")
            << true << QList<int>{Qt::Key_Right} << qint64(0) << QStringLiteral("Онлайн") << QStringLiteral("forward");
        QTest::addRow("left three times") << true << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left} << qint64(-60)
                                          << QStringLiteral("-01:00") << QStringLiteral("rewind");
        // Both symbols were asked for within 400 ms: the rewind one wins.
        QTest::addRow("J and L") << true << QList<int>{Qt::Key_J, Qt::Key_J, Qt::Key_L} << qint64(-20) << QStringLiteral("-00:20")
                                 << QStringLiteral("rewind");
        QTest::addRow("down goes live") << true << QList<int>{Qt::Key_Left, Qt::Key_Down} << qint64(0) << QStringLiteral("Онлайн")
                                        << QStringLiteral("rewind");
        QTest::addRow("K goes live") << true << QList<int>{Qt::Key_J, Qt::Key_K} << qint64(0) << QStringLiteral("Онлайн")
                                     << QStringLiteral("rewind");
        QTest::addRow("no time shift ignores rewinds")
            << false << QList<int>{Qt::Key_Left, Qt::Key_J} << qint64(0) << QStringLiteral("Онлайн") << QString();
    }
    void keys()
    {
        QFETCH(bool, timeshift);
        QFETCH(QList<int>, keys);
        QFETCH(qint64, offset);
        QFETCH(QString, status);
        QFETCH(QString, flash);
        auto p = single(tvtest::channel(1, QStringLiteral("Первый"), timeshift));
        for (int key : keys) {
            // An expected message that never comes fails the test, so one is registered for each
            // key. This checks that every refused rewind is logged, while the key itself still
            // counts as handled.
            if (!timeshift)
                QTest::ignoreMessage(QtInfoMsg, "NativePlayer: rewind ignored (canRewind=false)");
            QVERIFY(p->onHardwareKey(key));
        }
        QCOMPARE(p->offsetSeconds(), offset);
        QCOMPARE(p->statusText(), status);
        QCOMPARE(p->flash(), flash);
        QCOMPARE(p->playbackUrl().value_or(QString()), offset ? utc(1, offset) : live(1));
        // Advancing by exactly the flash time is enough to clear the symbol.
        clock->advance(LivePlayerController::kFlashMs);
        QCOMPARE(p->flash(), QString());
    }

    // The tap's place across the width decides the direction: 100 of 1000 is on the left and goes
    // back ten seconds, 900 is on the right and goes forward ten. Two taps left and one right give
    // -20, then -10.
    void doubleTapSeeksTenSeconds()
    {
        auto p = single(tvtest::channel(1, QStringLiteral("Первый")));
        p->doubleTapAt(100, 1000);
        p->doubleTapAt(100, 1000);
        QCOMPARE(p->offsetSeconds(), qint64(-20));
        p->doubleTapAt(900, 1000);
        QCOMPARE(p->offsetSeconds(), qint64(-10));
    }

    void pauseAndResume_data()
    {
        QTest::addColumn<bool>("timeshift");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("notice");
        QTest::addRow("with time shift") << true << qint64(-30) << QString();
        QTest::addRow("without time shift") << false << qint64(0) << QStringLiteral("Перемотка недоступна — продолжаем с эфира");
    }
    void pauseAndResume()
    {
        QFETCH(bool, timeshift);
        QFETCH(qint64, offset);
        QFETCH(QString, notice);
        auto p = single(tvtest::channel(1, QStringLiteral("Первый"), timeshift));
        const QString before = p->playbackUrl().value_or(QString());
        QVERIFY(!p->property("videoPaused").toBool());
        QVERIFY(p->onHardwareKey(Qt::Key_Space));
        QVERIFY(p->paused());
        // The view is told to stop the picture, not only the status line.
        QVERIFY(p->property("videoPaused").toBool());
        QCOMPARE(p->statusText(), QStringLiteral("Пауза: 12:00:00"));
        // The extra half second shows the rounding: after 30.5 seconds of pause the offset is -30,
        // whole seconds only.
        clock->advance(30500);
        QCOMPARE(p->statusText(), QStringLiteral("Пауза: 12:00:00")); // the picture stands still
        QCOMPARE(p->playbackUrl().value_or(QString()), before);
        QVERIFY(p->onHardwareKey(Qt::Key_Space));
        QVERIFY(!p->paused());
        QVERIFY(!p->property("videoPaused").toBool());
        // With time shift the pause turns into an offset: the clock stands at 12:00:30 and 30
        // seconds behind it is noon, the moment of pausing. Without time shift there is nothing to
        // go back to and the offset stays 0.
        QCOMPARE(p->offsetSeconds(), offset);
        // Resuming plays from the paused moment: 30 s behind the clock that moved on.
        QCOMPARE(p->playbackUrl().value_or(QString()), timeshift ? utc(1, 30 - 30) : live(1));
        QCOMPARE(p->statusText(), timeshift ? QStringLiteral("-00:30") : QStringLiteral("Онлайн"));
        // Without time shift the viewer is told once why the picture jumped to live.
        QCOMPARE(p->property("notice").toString(), notice);
        // The notice removes itself on the clock, with no key pressed.
        clock->advance(3000);
        QCOMPARE(p->property("notice").toString(), QString());
    }

    // The offset is the programme's start minus the current time. A programme still to come cannot
    // be played, so index 3 goes to the live edge and the selection falls on the current one,
    // index 2. In the paused row five seconds have passed, so the start 3600 seconds before noon
    // is 3605 seconds back, yet the address still names the programme's own start.
    void pickProgram_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("jumpto");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("title");
        const QString utcJump = QStringLiteral("video.m3u8?utc=%1").arg(kNow / 1000 - 7200);
        QTest::addRow("past with its playlist")
            << 0 << false << qint64(-7200) << utcJump << QStringLiteral("https://tv.example/play/1/tvtok/ukey/") + utcJump << 0
            << QStringLiteral("Первый — Первый утро");
        QTest::addRow("past without playlist")
            << 1 << false << qint64(-3600) << QString() << utc(1, -3600) << 1 << QStringLiteral("Первый — Первый день");
        QTest::addRow("current") << 2 << false << qint64(-600) << QStringLiteral("video.m3u8") << live(1) << 2
                                 << QStringLiteral("Первый — Первый сейчас");
        QTest::addRow("future goes live") << 3 << false << qint64(0) << QString() << live(1) << 2
                                          << QStringLiteral("Первый — Первый сейчас");
        QTest::addRow("while paused the pause moves to now")
            << 1 << true << qint64(-3605) << QString() << utc(1, -3600) << 1 << QStringLiteral("Первый — Первый день");
    }
    void pickProgram()
    {
        QFETCH(int, index);
        QFETCH(bool, paused);
        QFETCH(qint64, offset);
        QFETCH(QString, jumpto);
        QFETCH(QString, url);
        QFETCH(int, selected);
        QFETCH(QString, title);
        auto p = single(withGuide(1, QStringLiteral("Первый")));
        // These three values fix the row numbering that the data rows rely on: five rows, the
        // future from row 3, the current one selected.
        QCOMPARE(p->_programs().size(), 5);
        QCOMPARE(p->_futureStartIndex(), 3);
        QCOMPARE(p->_selectedProgramIndex(), 2);
        // Starts from a shifted position, so the test shows that a pick replaces the old offset
        // instead of adding to it.
        p->rewind(-40);
        if (paused) {
            p->togglePause();
            clock->advance(5000);
        }
        p->pickProgram(index);
        QCOMPARE(p->offsetSeconds(), offset);
        QCOMPARE(p->jumpto().value_or(QString()), jumpto);
        QCOMPARE(p->playbackUrl().value_or(QString()), url);
        // The pick keeps the player paused but renews the moment of pausing. The offset is
        // measured from that moment, so the old one would put the picture five seconds too early.
        QCOMPARE(p->pausedAtMs(), paused ? std::optional<qint64>(kNow + 5000) : std::nullopt);
        QCOMPARE(p->_selectedProgramIndex(), selected);
        QCOMPARE(p->title(), title);
    }

    // Picked between two ticks of the one-second clock, the programme is the one watched at once.
    void pickBetweenClockTicks()
    {
        // The player starts at 0.3 s, so its next tick falls at 1.3 s, and the pick below happens
        // at 1.1 s, before it. The offset must come from the real time: 1.1 - 3601 lies just
        // inside the picked programme. Measured from the stale 0.3 s, the same offset would lie
        // 0.7 s before its start, and the previous programme would be selected.
        clock->advance(300);
        auto p = single(withGuide(1, QStringLiteral("Первый")));
        clock->advance(800);
        p->pickProgram(1);
        QCOMPARE(p->offsetSeconds(), qint64(-3601));
        QCOMPARE(p->_selectedProgramIndex(), 1);
        QCOMPARE(p->title(), QStringLiteral("Первый — Первый день"));
    }

    void unreadableEntryChangesNothing()
    {
        TvChannel c = withGuide(1, QStringLiteral("Первый"));
        // Appended to the past, the entry becomes row 2, ahead of the current programme. Its start
        // cannot be read, so there is no position to go to.
        c.past.append(TvProgram{QStringLiteral("Без времени"), QStringLiteral("вчера"), QStringLiteral("сегодня"), {}});
        auto p = single(c);
        p->rewind(-20);
        p->togglePause();
        clock->advance(3000);
        p->pickProgram(2);
        QCOMPARE(p->offsetSeconds(), qint64(-20));
        // The pause still dates from noon although three seconds have passed; a successful pick
        // would have moved it.
        QCOMPARE(p->pausedAtMs(), std::optional<qint64>(kNow));
        QCOMPARE(p->jumpto(), std::nullopt);
    }

    void noPickingWithoutTimeShift()
    {
        auto p = single(withGuide(1, QStringLiteral("Первый"), false));
        // Row 0 has a catch-up playlist of its own, which must not get around the channel's lack
        // of time shift.
        p->pickProgram(0);
        QCOMPARE(p->offsetSeconds(), qint64(0));
        QCOMPARE(p->jumpto(), std::nullopt);
        QCOMPARE(p->playbackUrl().value_or(QString()), live(1));
    }

    // Next goes round from the last channel to the first. With three channels two steps end on 3,
    // with two they return to 1, and a single channel leads to itself.
    void channelsWrap_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<qint64>>("afterNext");
        QTest::addRow("one channel") << 1 << QList<qint64>{1, 1};
        QTest::addRow("two channels") << 2 << QList<qint64>{2, 1};
        QTest::addRow("three channels") << 3 << QList<qint64>{2, 3};
    }
    void channelsWrap()
    {
        QFETCH(int, count);
        QFETCH(QList<qint64>, afterNext);
        QList<TvChannel> list;
        for (int i = 1; i <= count; ++i)
            list << tvtest::channel(i, QStringLiteral("Канал %1").arg(i));
        backend->channelsByCategory.insert(10, list);
        auto p = player(10, 1, list.first());
        QCOMPARE(p->channel()->id, qint64(1));
        QCOMPARE(p->hasChannelList(), true);
        // The shift tells a real switch from a step onto the same channel: a switch drops it and
        // plays live, while a list of one keeps both the offset and the shifted address.
        p->rewind(-60);
        for (qint64 expected : afterNext) {
            p->nextChannel();
            QCOMPARE(p->channel()->id, expected);
        }
        QCOMPARE(p->offsetSeconds(), count > 1 ? qint64(0) : qint64(-60)); // a switch plays live
        // Stepping back from where the loop ended: two channels go from 1 round to 2, three go
        // from 3 to 2.
        p->prevChannel();
        QCOMPARE(p->channel()->id, count == 1 ? qint64(1) : count == 2 ? qint64(2) : qint64(2));
        QCOMPARE(p->viewKey(), QStringLiteral("tv_%1").arg(p->channel()->id));
        QCOMPARE(p->playbackUrl().value_or(QString()), count == 1 ? utc(1, -60) : live(p->channel()->id));
    }

    // Keys, number entry and the previous channel over four channels, the third offline.
    void zapping_data()
    {
        // The columns keep the channel playing apart from the number on the overlay. A refused
        // channel shows its number and the reason while the old stream plays on.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<qint64>("playing");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("osdNumber");
        const QString offline = QStringLiteral("Данный канал временно недоступен");
        QTest::addRow("page up") << QList<int>{Qt::Key_PageUp} << qint64(2) << QString() << 2;
        QTest::addRow("onto the offline one") << QList<int>{Qt::Key_PageUp, Qt::Key_ChannelUp} << qint64(2) << offline << 3;
        // Steps count from the last number shown, not from the channel playing: 1, 2, 3 refused,
        // then 4. Counted from the playing channel 2, the third key would land on 3 again and the
        // offline channel could never be passed.
        QTest::addRow("past the offline one")
            << QList<int>{Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_Plus} << qint64(4) << QString() << 4;
        QTest::addRow("down wraps to the last") << QList<int>{Qt::Key_PageDown} << qint64(4) << QString() << 4;
        QTest::addRow("minus and channel down") << QList<int>{Qt::Key_Minus, Qt::Key_ChannelDown} << qint64(4) << offline << 3;
        QTest::addRow("up wraps to the first") << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp} << qint64(1) << QString() << 1;
        QTest::addRow("number and Enter") << QList<int>{Qt::Key_4, Qt::Key_Return} << qint64(4) << QString() << 4;
        QTest::addRow("unknown number") << QList<int>{Qt::Key_1, Qt::Key_2, Qt::Key_Enter} << qint64(1)
                                        << QStringLiteral("Нет канала 12") << 12;
        // Channel 3 is refused on the way to 4, so it never becomes the previous channel, and zero
        // returns to 2.
        QTest::addRow("zero is the previous channel")
            << QList<int>{Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_0} << qint64(2) << QString() << 2;
        QTest::addRow("zero again swaps back")
            << QList<int>{Qt::Key_4, Qt::Key_Return, Qt::Key_0, Qt::Key_0} << qint64(4) << QString() << 4;
        // The first zero finds no number being typed and no previous channel, so it changes
        // nothing. After the 1 a number is open, and the second zero makes it 10.
        QTest::addRow("zero after a digit is a digit")
            << QList<int>{Qt::Key_0, Qt::Key_1, Qt::Key_0, Qt::Key_Return} << qint64(1) << QStringLiteral("Нет канала 10") << 10;
    }
    void zapping()
    {
        QFETCH(QList<int>, keys);
        QFETCH(qint64, playing);
        QFETCH(QString, refused);
        QFETCH(int, osdNumber);
        QList<TvChannel> list{withGuide(1, QStringLiteral("Первый")), tvtest::channel(2, QStringLiteral("Второй")),
                              tvtest::channel(3, QStringLiteral("Третий"), true, QStringLiteral("false")),
                              tvtest::channel(4, QStringLiteral("Четвёртый"))};
        backend->channelsByCategory.insert(10, list);
        auto p = player(10, 1, list.first());
        // The refresh timer starts when opening is over, so waiting for it makes sure the channel
        // list is in place before the first key. The wait runs on the event loop, not on the
        // manual clock.
        QTRY_VERIFY(p->refreshTimerRunning());
        p->setProperty("overlayFocused", true); // OK commits a number wherever the focus is
        for (int key : keys)
            QVERIFY(p->onHardwareKey(key));
        QCOMPARE(p->channel()->id, playing);
        QCOMPARE(p->refused(), refused);
        QCOMPARE(p->playbackUrl().value_or(QString()), live(playing));
        QCOMPARE(p->osd().value(QStringLiteral("number")).toInt(), osdNumber);
        QCOMPARE(p->osd().value(QStringLiteral("refused")).toString(), refused);
        QCOMPARE(p->numberEntry(), QString());
        clock->advance(LivePlayerController::kOsdMs);
        // Refusals leave the overlay by the same timer as successful switches.
        QVERIFY(p->osd().isEmpty());
    }

    // The overlay names the channel on the key press, before its record or stream has come.
    void overlayBeforeTheStream()
    {
        TvChannel second = withGuide(2, QStringLiteral("Второй"));
        second.logo = QStringLiteral("https://img.example/2.png");
        backend->channelsByCategory.insert(10, {tvtest::channel(1, QStringLiteral("Первый")), second});
        // The full record of channel 2 is held back, so whatever the overlay shows right after the
        // key must come from the list entry.
        backend->fullChannelDelayMs.insert(2, 200);
        auto p = player(10, 1, std::nullopt);
        QTRY_VERIFY(p->refreshTimerRunning());
        QSignalSpy osd(p.get(), &LivePlayerController::osdChanged);
        QVERIFY(p->onHardwareKey(Qt::Key_PageUp));
        QVERIFY(osd.count() >= 1);
        // Taken once, with no event loop in between, so the checks below see the overlay exactly
        // as the key press left it.
        const QVariantMap shown = p->osd();
        QCOMPARE(shown.value(QStringLiteral("number")).toInt(), 2);
        QCOMPARE(shown.value(QStringLiteral("name")).toString(), QStringLiteral("Второй"));
        QCOMPARE(shown.value(QStringLiteral("logo")).toString(), QStringLiteral("https://img.example/2.png"));
        QCOMPARE(shown.value(QStringLiteral("now")).toString(), QStringLiteral("Второй сейчас"));
        QCOMPARE(shown.value(QStringLiteral("nowTime")).toString(), QStringLiteral("11:50 – 12:20"));
        QCOMPARE(shown.value(QStringLiteral("next")).toString(), QStringLiteral("Второй вечер"));
        QCOMPARE(shown.value(QStringLiteral("nextTime")).toString(), QStringLiteral("12:20 – 13:20"));
        // Switching by key does not bring up the controls by itself; they may be visible here
        // because the guide is open.
        QVERIFY(!p->controlsVisible() || p->guideOpen());
        // The overlay lasts three seconds from the last switch.
        clock->advance(2000);
        QVERIFY(!p->osd().isEmpty());
        clock->advance(1000);
        QVERIFY(p->osd().isEmpty());
    }

    void numberEntryCommitsAfterTwoSeconds()
    {
        QList<TvChannel> list;
        // Twelve channels make both 1 and 11 valid numbers, so committing too early would land on
        // a different channel and be noticed.
        for (int i = 1; i <= 12; ++i)
            list << tvtest::channel(i, QStringLiteral("Канал %1").arg(i));
        backend->channelsByCategory.insert(10, list);
        auto p = player(10, 1, list.first());
        QTRY_VERIFY(p->refreshTimerRunning());
        QVERIFY(p->onHardwareKey(Qt::Key_1));
        QCOMPARE(p->numberEntry(), QStringLiteral("1"));
        clock->advance(1900);
        QVERIFY(p->onHardwareKey(Qt::Key_1)); // each digit starts the two seconds again
        // The second digit came at 1.9 s, so 3.8 s is still inside its own two seconds. The commit
        // falls at 3.9 s, after the 100 ms below. Timed from the first digit, it would have come
        // at 2 s.
        clock->advance(1900);
        QCOMPARE(p->channel()->id, qint64(1));
        QCOMPARE(p->numberEntry(), QStringLiteral("11"));
        clock->advance(100);
        QCOMPARE(p->numberEntry(), QString());
        QCOMPARE(p->channel()->id, qint64(11));
        // The cursor is a position in the list counted from zero, so number 11 is position 10.
        QCOMPARE(p->cursor(), 10);
        // Escape drops a number being typed and nothing else.
        QVERIFY(p->onHardwareKey(Qt::Key_5));
        QVERIFY(p->onHardwareKey(Qt::Key_Escape));
        QCOMPARE(p->numberEntry(), QString());
        // Waits out the full commit time to show that Escape also cancelled the pending commit,
        // not merely the digits on screen.
        clock->advance(LivePlayerController::kNumberCommitMs);
        QCOMPARE(p->channel()->id, qint64(11));
    }

    // Channel numbers are places in the list as the channel list shows it: pinned first.
    void numbersFollowTheShownOrder()
    {
        // Set before the player opens, so the order is already in effect when the list is read.
        // The shown order becomes 3, 1, 2, and number 1 means channel 3.
        backend->preferences().setPinnedTvChannelIds({3});
        backend->channelsByCategory.insert(10,
                                           {tvtest::channel(1, QStringLiteral("Первый")),
                                            tvtest::channel(2, QStringLiteral("Второй")),
                                            tvtest::channel(3, QStringLiteral("Третий"))});
        auto p = player(10, 1, std::nullopt);
        QTRY_VERIFY(p->refreshTimerRunning());
        QVERIFY(p->onHardwareKey(Qt::Key_1));
        QVERIFY(p->onHardwareKey(Qt::Key_Return));
        QCOMPARE(p->channel()->id, qint64(3));
    }

    void noNumbersWithoutAList()
    {
        auto p = single(tvtest::channel(1, QStringLiteral("Первый")));
        // Without a list digits are not taken, and the caller gets false. The channel keys are
        // still taken, although there is nowhere to go.
        QVERIFY(!p->onHardwareKey(Qt::Key_5));
        QVERIFY(!p->onHardwareKey(Qt::Key_0));
        QVERIFY(p->onHardwareKey(Qt::Key_PageUp)); // taken, and nothing happens
        QCOMPARE(p->numberEntry(), QString());
        QVERIFY(p->osd().isEmpty());
    }

    // One timeline: the programme being played, start over, live, and the rollover into the next one.
    void timeline()
    {
        auto p = single(withGuide(1, QStringLiteral("Первый")));
        // The timeline counts in epoch seconds, while the controller's clock counts in
        // milliseconds.
        const qint64 now = kNow / 1000;
        QVariantMap t = p->timeline();
        QCOMPARE(t.value(QStringLiteral("start")).toLongLong(), now - 600);
        QCOMPARE(t.value(QStringLiteral("end")).toLongLong(), now + 1200);
        QCOMPARE(t.value(QStringLiteral("position")).toLongLong(), now);
        QCOMPARE(t.value(QStringLiteral("live")).toLongLong(), now);
        QCOMPARE(t.value(QStringLiteral("startText")).toString(), QStringLiteral("11:50"));

        QVERIFY(p->onHardwareKey(Qt::Key_Home)); // "С начала"
        // Starting over is a plain shift to the programme's start. No playlist jump is set,
        // although the current entry has a playlist.
        QCOMPARE(p->offsetSeconds(), qint64(-600));
        QCOMPARE(p->jumpto(), std::nullopt);
        QCOMPARE(p->playbackUrl().value_or(QString()), utc(1, -600));
        QCOMPARE(p->timeline().value(QStringLiteral("position")).toLongLong(), now - 600);
        // Twenty more seconds back is -620, which lies before the current programme's start, so
        // the bar switches to the previous one. The Right that follows returns to -600.
        QVERIFY(p->onHardwareKey(Qt::Key_Left));
        QCOMPARE(p->timeline().value(QStringLiteral("start")).toLongLong(), now - 3600); // back into the one before
        QVERIFY(p->onHardwareKey(Qt::Key_Right));

        // Played 30 minutes on, the position crosses into the evening programme without a reload.
        const QString url = p->playbackUrl().value_or(QString());
        // The offset stays at -600 while the clock moves on 1800 seconds, so the position reaches
        // 1200, exactly where the evening programme starts. A start belongs to its own programme,
        // not to the one ending there.
        clock->advance(1800 * 1000);
        QCOMPARE(p->playbackUrl().value_or(QString()), url);
        QCOMPARE(p->_selectedProgramIndex(), 3);
        QCOMPARE(p->title(), QStringLiteral("Первый — Первый вечер"));
        t = p->timeline();
        QCOMPARE(t.value(QStringLiteral("start")).toLongLong(), now + 1200);
        QCOMPARE(t.value(QStringLiteral("position")).toLongLong(), now + 1200);
        QCOMPARE(t.value(QStringLiteral("live")).toLongLong(), now + 1800);

        QVERIFY(p->onHardwareKey(Qt::Key_End));
        QCOMPARE(p->offsetSeconds(), qint64(0));
        QCOMPARE(p->statusText(), QStringLiteral("Онлайн"));
        // With no guide there is no programme to draw, so the timeline is empty.
        QVERIFY(single(tvtest::channel(2, QStringLiteral("Второй")))->timeline().isEmpty());
    }

    void startOverNeedsTimeShift()
    {
        auto p = single(withGuide(1, QStringLiteral("Первый"), false));
        // The key is taken even when the channel has no time shift; the position and the address
        // stay live.
        QVERIFY(p->onHardwareKey(Qt::Key_Home));
        QCOMPARE(p->offsetSeconds(), qint64(0));
        QCOMPARE(p->playbackUrl().value_or(QString()), live(1));
    }

    void staleRefreshIsDropped()
    {
        TvChannel first = tvtest::channel(1, QStringLiteral("Первый"));
        TvChannel second = tvtest::channel(2, QStringLiteral("Второй"));
        backend->channelsByCategory.insert(10, {first, second});
        // Channel 1's full record comes late, with its own guide and a new address.
        TvChannel firstFull = withGuide(1, QStringLiteral("Первый"));
        firstFull.url = QStringLiteral("https://{server}/play/1/{tv_token}/{user_token}/other/video.m3u8");
        backend->fullChannels.insert(1, firstFull);
        // The late answer for channel 1 has to arrive after the switch to channel 2. Its guide and
        // its address both differ, so either one leaking into the new channel would be seen.
        backend->fullChannelDelayMs.insert(1, 150);
        TvChannel secondFull = second;
        secondFull.future = {tvtest::program(QStringLiteral("Второй вечер"), at(1200), at(4800))};
        backend->fullChannels.insert(2, secondFull);

        auto p = player(10, 1, std::nullopt);
        QCOMPARE(p->channel()->id, qint64(1));
        p->nextChannel(); // before channel 1's answer
        QCOMPARE(p->channel()->id, qint64(2));
        // Channel 2's answer has no delay, so its guide is in place at once, while channel 1's is
        // still on the way.
        QCOMPARE(p->channel()->future.size(), 1);
        // Registered before the event loop runs again, since the late answer is logged from there.
        QTest::ignoreMessage(QtInfoMsg, "NativePlayer: refresh for channel 1 dropped (now 2)");
        QTRY_COMPARE(backend->fullChannelCalls, 2);
        // Outlasts the 150 ms delay. Counting the calls is not enough, because a call is made
        // before its answer is there.
        QTest::qWait(300);
        QCOMPARE(p->channel()->id, qint64(2));
        QCOMPARE(p->channel()->future.first().title, QStringLiteral("Второй вечер"));
        QCOMPARE(p->playbackUrl().value_or(QString()), live(2));
        QVERIFY(!p->title().contains(QStringLiteral("Первый")));
        // The periodic refresh runs once the start is over, for the channel shown.
        QVERIFY(p->refreshTimerRunning());
        // Two calls came from opening and switching, one for each channel; a single refresh period
        // adds the third.
        clock->advance(LivePlayerController::kRefreshMs);
        QCOMPARE(backend->fullChannelCalls, 3);
    }

    // The strip opens on entering and on a change of channel; a refresh only updates its rows.
    void refreshNeverReopensAClosedGuide()
    {
        TvChannel c = withGuide(1, QStringLiteral("Первый"));
        TvChannel second = withGuide(2, QStringLiteral("Второй"));
        backend->channelsByCategory.insert(10, {c, second});
        auto p = player(10, 1, c);
        QTRY_VERIFY(p->refreshTimerRunning());
        QVERIFY(p->guideOpen());
        QVERIFY(p->onHardwareKey(Qt::Key_Escape));
        QVERIFY(!p->guideOpen());
        // An open guide holds the controls on screen through a lock. Closing it has to release
        // that lock, or the controls would never hide again.
        QCOMPARE(p->controlsLocks(), 0);
        // A refresh that asked for the focus would pull the viewer back to the controls, so the
        // count must stay at zero through both refreshes.
        QSignalSpy focus(p.get(), &LivePlayerController::focusControlsRequested);
        c.future.first().title = QStringLiteral("Первый кино");
        backend->fullChannels.insert(1, c);
        clock->advance(LivePlayerController::kRefreshMs);
        // Waiting for the new title proves the refresh was really applied. Without that, the
        // closed guide checked next would prove nothing.
        QTRY_COMPARE(p->programsVariant().at(3).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Первый кино"));
        QVERIFY(!p->guideOpen());
        QCOMPARE(p->controlsLocks(), 0);
        clock->advance(LivePlayerController::kHideMs);
        QVERIFY(!p->controlsVisible());
        // The second refresh comes while the controls are hidden, and must leave them so.
        clock->advance(LivePlayerController::kRefreshMs);
        QVERIFY(!p->guideOpen());
        QVERIFY(!p->controlsVisible());
        QCOMPARE(focus.count(), 0);
        // A change of channel opens it again.
        p->nextChannel();
        QTRY_VERIFY(p->guideOpen());
        QCOMPARE(p->channel()->id, qint64(2));
    }

    // The guide's rows are rebuilt (losing the focus in them) only when they change.
    void guideRowsChangeOnlyWithTheGuide()
    {
        TvChannel c = withGuide(1, QStringLiteral("Первый"));
        backend->channelsByCategory.insert(10, {c, tvtest::channel(2, QStringLiteral("Второй"))});
        // The full record equals the one already shown, so the first refresh brings an answer
        // without any change in it.
        backend->fullChannels.insert(1, c);
        auto p = player(10, 1, c);
        QCOMPARE(p->programsVariant().size(), 5);
        QSignalSpy rows(p.get(), &LivePlayerController::programsChanged);
        clock->advance(LivePlayerController::kRefreshMs);
        QCOMPARE(rows.count(), 0);
        c.future.first().title = QStringLiteral("Первый кино");
        backend->fullChannels.insert(1, c);
        // The list and the full record are changed together, so both sources agree on the new
        // title. One changed title must give one notification, not one from each source.
        backend->channelsByCategory.insert(10, {c, tvtest::channel(2, QStringLiteral("Второй"))});
        clock->advance(LivePlayerController::kRefreshMs);
        QTRY_COMPARE(rows.count(), 1);
        QCOMPARE(p->programsVariant().at(3).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Первый кино"));
    }

    void refreshWithNewAddressReloads()
    {
        TvChannel c = tvtest::channel(1, QStringLiteral("Первый"));
        auto p = single(c);
        TvChannel moved = c;
        moved.url = QStringLiteral("https://{server}/play/1/{tv_token}/{user_token}/hd/video.m3u8");
        // Applies the record directly and waits until that is finished, so no timer or backend
        // call takes part. The new address is taken over, while the view key depends on the
        // channel's id and stays the same.
        awaitTask(p->applyRefreshResult(moved));
        QCOMPARE(p->playbackUrl().value_or(QString()), QStringLiteral("https://tv.example/play/1/tvtok/ukey/hd/video.m3u8"));
        QCOMPARE(p->viewKey(), QStringLiteral("tv_1"));
    }

    void openedWithoutCategory()
    {
        auto p = single(withGuide(1, QStringLiteral("Первый")));
        QVERIFY(!p->hasChannelList());
        QVERIFY(!p->refreshTimerRunning());
        QCOMPARE(p->_programs().size(), 5);
        QVERIFY(p->guideOpen());
        QCOMPARE(p->title(), QStringLiteral("Первый — Первый сейчас"));
        // The record passed in is used as it is: no full record is requested at the start, and
        // none in the minute that follows, since no refresh timer runs.
        QCOMPARE(backend->fullChannelCalls, 0);
        clock->advance(60000);
        QCOMPARE(backend->fullChannelCalls, 0);
    }

    // The start is an epoch time in seconds and is looked up among the guide's starts. A match
    // with a playlist plays that playlist. 1800 seconds back lies inside a programme but is no
    // entry's start, so the position is played by time alone.
    void openedAtAProgrammeStart_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("url");
        const QString utcJump = QStringLiteral("video.m3u8?utc=%1").arg(kNow / 1000 - 7200);
        QTest::addRow("its guide entry's playlist")
            << kNow / 1000 - 7200 << qint64(-7200) << QStringLiteral("https://tv.example/play/1/tvtok/ukey/") + utcJump;
        QTest::addRow("an entry without playlist") << kNow / 1000 - 3600 << qint64(-3600) << utc(1, -3600);
        QTest::addRow("a start not in the guide") << kNow / 1000 - 1800 << qint64(-1800) << utc(1, -1800);
    }
    void openedAtAProgrammeStart()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, offset);
        QFETCH(QString, url);
        auto p = std::make_unique<LivePlayerController>();
        p->setBackend(backend);
        p->setClock(clock);
        p->setPlayerWindow(window);
        // This form of configure() takes named values, and is the one used here to pass the
        // programme's start; the player() helper goes through the other form.
        p->configure(QVariantMap{{QStringLiteral("url"), QString()},
                                 {QStringLiteral("channelId"), qint64(1)},
                                 {QStringLiteral("channel"), QVariant::fromValue(withGuide(1, QStringLiteral("Первый")))},
                                 {QStringLiteral("programmeStart"), start}});
        p->start();
        QCOMPARE(p->offsetSeconds(), offset);
        QCOMPARE(p->viewUrl(), url);
    }

    // A bare address still gets a channel to work with, with id 0, the name "ТВ" and time shift
    // allowed. The 9 in the expected addresses comes from the address itself, not from the
    // channel, and the placeholders are filled in as for a normal channel.
    void openedWithNothingPlaysTheAddress()
    {
        auto p = player(std::nullopt, std::nullopt, std::nullopt,
                        QStringLiteral("https://{server}/play/9/{tv_token}/{user_token}/video.m3u8"));
        QCOMPARE(p->title(), QStringLiteral("ТВ"));
        QCOMPARE(p->channel()->name, QStringLiteral("ТВ"));
        QVERIFY(p->canRewind());
        QCOMPARE(p->viewKey(), QStringLiteral("tv_0"));
        QCOMPARE(p->playbackUrl().value_or(QString()), live(9));
        QVERIFY(!p->guideOpen());
        p->rewind(-20);
        QCOMPARE(p->playbackUrl().value_or(QString()), utc(9, -20));
    }

    // Each notification redraws the window: the clock notifies only what it moved.
    void clockTicksNotifyOnlyWhatMoved()
    {
        auto p = single(withGuide(1, QStringLiteral("Первый")));
        QSignalSpy changed(p.get(), &LivePlayerController::changed);
        QSignalSpy timeline(p.get(), &LivePlayerController::timelineChanged);
        QVERIFY(p->controlsVisible());
        // Three ticks move the live edge three times, but nothing else the view shows has changed,
        // so the general signal stays silent.
        clock->advance(3000);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(timeline.count(), 3); // the scrubber's live edge, shown

        p->hideControls();
        changed.clear();
        timeline.clear();
        clock->advance(60 * 1000);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(timeline.count(), 0); // nobody sees it

        // The ticks while hidden went unannounced, so showing the controls has to announce the
        // timeline itself, or the bar would appear with old values.
        p->showControls();
        QVERIFY(timeline.count() >= 1); // the scrubber comes back up to date
        p->hideControls();
        // The programme on air ends: the title follows without the controls.
        clock->advance(1200 * 1000);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(p->title(), QStringLiteral("Первый — Первый вечер"));
    }

    void controlsHideAfterFiveSeconds()
    {
        auto p = single(tvtest::channel(1, QStringLiteral("Первый")));
        QVERIFY(p->controlsVisible());
        clock->advance(4900);
        QVERIFY(p->controlsVisible());
        p->showControls(); // starts the five seconds again
        // 9.8 seconds have passed in all, but 4.9 since the restart, so the controls are still
        // there. The next 200 ms go past the limit.
        clock->advance(4900);
        QVERIFY(p->controlsVisible());
        clock->advance(200);
        QVERIFY(!p->controlsVisible());

        // Locking also brings back controls that were already hidden, and suspends the timer that
        // hides them.
        p->lockControls();
        QVERIFY(p->controlsVisible());
        clock->advance(10000);
        QVERIFY(p->controlsVisible());
        // Unlocking starts a full five seconds, however long the lock was held.
        p->unlockControls();
        clock->advance(5000);
        QVERIFY(!p->controlsVisible());
    }

    void escapeOrder()
    {
        TvChannel c = withGuide(1, QStringLiteral("Первый"));
        backend->channelsByCategory.insert(10, {c, tvtest::channel(2, QStringLiteral("Второй"))});
        auto p = player(10, 1, c);
        QSignalSpy leave(p.get(), &LivePlayerController::leaveRequested);
        // The guide is already open from entering the channel, so now two panels lie over the
        // controls and Escape has three layers to peel off, one for each press.
        p->openChannelStrip();
        QVERIFY(p->guideOpen() && p->channelStripOpen() && p->controlsVisible());

        QVERIFY(p->onHardwareKey(Qt::Key_Escape)); // the guide only
        QVERIFY(!p->guideOpen());
        QVERIFY(p->channelStripOpen() && p->controlsVisible());
        QVERIFY(p->onHardwareKey(Qt::Key_Escape)); // the channel strip
        QVERIFY(!p->channelStripOpen());
        QVERIFY(p->controlsVisible());
        QVERIFY(p->onHardwareKey(Qt::Key_Escape)); // the controls
        QVERIFY(!p->controlsVisible());
        QCOMPARE(leave.size(), 0);
        // With nothing left to close, the fourth press asks to leave. It is a signal; the
        // controller does not navigate here by itself.
        QVERIFY(p->onHardwareKey(Qt::Key_Escape));
        QCOMPARE(leave.size(), 1);
    }

    void fullScreen()
    {
        auto p = single(tvtest::channel(1, QStringLiteral("Первый")));
        QSignalSpy leave(p.get(), &LivePlayerController::leaveRequested);
        QVERIFY(p->onHardwareKey(Qt::Key_F11));
        QVERIFY(window->fullScreen);
        QVERIFY(p->osFullscreen());
        QVERIFY(p->fsExitHintVisible());
        clock->advance(LivePlayerController::kFsHintMs);
        QVERIFY(!p->fsExitHintVisible());
        // This call must not cover the hint's result: in full screen the exit hint is shown in
        // place of the controls, and it can be called up again after it has timed out.
        p->showControls(); // nothing in full screen
        p->showFsExitHint();
        QVERIFY(p->fsExitHintVisible());

        // Leaving full screen comes before leaving the player, so the first Escape emits no
        // signal, and it takes the hint away with it.
        QVERIFY(p->onHardwareKey(Qt::Key_Escape)); // only leaves full screen
        QVERIFY(!window->fullScreen);
        QVERIFY(!p->osFullscreen());
        QVERIFY(!p->fsExitHintVisible());
        QCOMPARE(leave.size(), 0);

        // The window now refuses the change. The failure is logged, and the controller's own state
        // must follow the window, not the request. The key still counts as handled.
        window->fail = true;
        QTest::ignoreMessage(QtWarningMsg, "NativePlayer toggle fullscreen: window manager unavailable");
        QVERIFY(p->onHardwareKey(Qt::Key_F11));
        QVERIFY(!p->osFullscreen());
    }

    // The page may send the message as an object, as JSON text, or as JSON text wrapped in a JSON
    // string once more, so decoding has to go through two layers. The bare word is not JSON, and
    // neither it nor another value under the same key may close the player.
    void pageEscapeMessage_data()
    {
        QTest::addColumn<QJsonValue>("message");
        QTest::addColumn<bool>("leaves");
        QTest::addRow("record") << QJsonValue(QJsonObject{{"vyx", "escape"}}) << true;
        QTest::addRow("text") << QJsonValue(QStringLiteral("{\"vyx\":\"escape\"}")) << true;
        QTest::addRow("text twice encoded") << QJsonValue(QStringLiteral("\"{\\\"vyx\\\":\\\"escape\\\"}\"")) << true;
        QTest::addRow("other message") << QJsonValue(QJsonObject{{"vyx", "ready"}}) << false;
        QTest::addRow("not JSON") << QJsonValue(QStringLiteral("escape")) << false;
    }
    void pageEscapeMessage()
    {
        QFETCH(QJsonValue, message);
        QFETCH(bool, leaves);
        auto p = single(tvtest::channel(1, QStringLiteral("Первый")));
        QSignalSpy leave(p.get(), &LivePlayerController::leaveRequested);
        p->handleWebMessage(message);
        QCOMPARE(leave.size(), leaves ? 1 : 0);
    }

    void navigationKeysGoToTheFocusedControls()
    {
        auto p = single(tvtest::channel(1, QStringLiteral("Первый")));
        p->setProperty("overlayFocused", true);
        // The false result is what passes the arrow on to the focused control. Returning true here
        // would leave the viewer unable to move along the buttons.
        QVERIFY(!p->onHardwareKey(Qt::Key_Left)); // moves the focus instead
        QCOMPARE(p->offsetSeconds(), qint64(0));
        QVERIFY(p->onHardwareKey(Qt::Key_J));
        QCOMPARE(p->offsetSeconds(), qint64(-20));
        p->hideControls();
        // overlayFocused is still true at this point. Hidden controls outweigh it, so the arrow
        // rewinds another 20 seconds.
        QVERIFY(p->onHardwareKey(Qt::Key_Left)); // hidden controls: the key table
        QCOMPARE(p->offsetSeconds(), qint64(-40));
    }
};

int main(int argc, char **argv)
{
    // The tests compare local times such as 11:50, so the zone is set before the application
    // object exists and before any time is converted.
    qputenv("TZ", "UTC");
    QCoreApplication app(argc, argv);
    TestLivePlayerController test;
    // The result is the number of failed tests, so any failure gives a non-zero exit code.
    return QTest::qExec(&test, argc, argv);
}
#include "test_live_player_controller.moc"
