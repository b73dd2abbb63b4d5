// The guide grid's window, keys, lazy rows and Enter, the favourites tab,
// and the reminders with their notice.
#include "../tvchannels/tv_test_data.h"

#include "data/db/app_database.h"
#include "navigation/app_router.h"
#include "navigation/route_table.h"
#include "state/livetv/tv_reminders.h"
#include "ui/screens/tvguide/tv_guide_controller.h"
#include "ui/screens/tvguide/tv_guide_grid.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A fixed moment on a half hour boundary (local time does not matter: the grid works in Unix seconds).
constexpr qint64 kNow = 1767281400 + 600; // ten minutes into a programme

// Helper times are Unix seconds. fromSecsSinceEpoch turns them into the same instant in any time
// zone, so the comparisons below can stay in plain seconds.
QDateTime at(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs);
}

// Half-hour programmes from "from" to "to"; one starts at kNow - 600.
TvChannel withGuide(qint64 id, const QString &name, bool timeshift, qint64 from, qint64 to)
{
    // The last programme may run past "to", because the loop tests the start alone. Callers here
    // pass bounds that are whole half hours from kNow - 600, so the programmes fit exactly and one
    // of them is on air at kNow.
    TvChannel c = tvtest::channel(id, name, timeshift);
    for (qint64 t = from; t < to; t += 1800) {
        // The title ends in the programme's index from the guide's start, and a programme that has
        // ended by kNow also gets an archive address. One starting at kNow - 2400 ends at kNow -
        // 600 and has an address; the one starting at kNow - 600 is still running and has none.
        const TvProgram p =
            tvtest::program(QStringLiteral("%1 %2").arg(name).arg((t - from) / 1800), at(t), at(t + 1800),
                            t + 1800 <= kNow ? std::optional<QString>(QStringLiteral("video.m3u8?utc=%1").arg(t)) : std::nullopt);
        // The tests run in this order so that each programme lands in one place: ended by kNow is
        // past, otherwise begun by kNow is current, the rest are future. Swapping the first two
        // would make ended programmes overwrite the current one.
        if (t + 1800 <= kNow)
            c.past << p;
        else if (t <= kNow)
            c.current = p;
        else
            c.future << p;
    }
    return c;
}

} // namespace

// Tests the guide controller, the pure grid functions and the reminders without a window: keys go
// straight to handleKey and results are read from getters, row data and signals. Clocks are
// replaced by fixed or test-driven ones, so no result depends on the hour of the run. The backend
// answers asynchronously, hence the QTRY waits after a start, a tab change or a change of visible
// rows.
class TestTvGuide : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Numbers the database files within the shared folder, so one test's stored reminders do not
    // show up in another's.
    int files = 0;

    // Builds "count" channels, which must be at least 1 because the second category takes the
    // first channel. The category lists hold bare channels, while fullChannels holds the same ones
    // with a guide of twelve hours: 12 past programmes, the current one and 11 future ones. Tests
    // can therefore tell a listed channel from one whose guide was loaded.
    std::shared_ptr<FixedLiveTvBackend> backendWithChannels(int count = 3)
    {
        auto b = tvtest::backend(dir);
        b->categoryList = QList<TvChannelCategory>{{10, QStringLiteral("Общие")}, {20, QStringLiteral("Новости")}};
        QList<TvChannel> list;
        for (int i = 1; i <= count; ++i) {
            TvChannel bare = tvtest::channel(i, QStringLiteral("К%1").arg(i), i != 2);
            list << bare;
            // Channel 2 has no catch-up; channel 3 no guide at all.
            if (i != 3)
                b->fullChannels.insert(i, withGuide(i, bare.name, i != 2, kNow - 600 - 6 * 3600, kNow - 600 + 6 * 3600));
        }
        b->channelsByCategory.insert(10, list);
        b->channelsByCategory.insert(20, {list.at(0)});
        return b;
    }
    std::unique_ptr<AppDatabase> freshDatabase()
    {
        return AppDatabase::openFile(dir.filePath(QStringLiteral("guide-%1.db").arg(++files)));
    }
    // The clock is set before configure and start, so the first window and focus are already
    // worked out from kNow. The result is still loading on return: callers wait for loading() to
    // clear before they touch rows.
    std::unique_ptr<TvGuideController> started(std::shared_ptr<FixedLiveTvBackend> backend, TvReminders *reminders,
                                               std::optional<qint64> category = qint64(10))
    {
        auto vm = std::make_unique<TvGuideController>(backend, reminders);
        vm->setClock([] { return kNow; });
        vm->configure(category);
        vm->start();
        return vm;
    }

private slots:
    void cellsAreClippedToTheWindow_data()
    {
        // The window opens at kNow - 1800. Three hours end at kNow + 9000 and meet the programmes
        // starting at -2400, -600, 1200, 3000, 4800, 6600 and 8400 seconds from kNow, which makes
        // 7. One hour ends at kNow + 1800 and meets the first three.
        QTest::addColumn<qint64>("hours");
        QTest::addColumn<int>("count");
        // From now - 30 min: the programme that started 10 minutes ago begins 20 minutes into the window.
        QTest::addRow("three hours") << qint64(3) << 7;
        QTest::addRow("one hour") << qint64(1) << 3;
    }
    void cellsAreClippedToTheWindow()
    {
        QFETCH(qint64, hours);
        QFETCH(int, count);
        // This guide starts two hours back and runs six hours on, so it overhangs the window at
        // both ends and clipping is tested on the left and on the right.
        const TvChannel c = withGuide(1, QStringLiteral("К"), true, kNow - 600 - 7200, kNow - 600 + 6 * 3600);
        const qint64 from = TvGuideGrid::windowStartFor(kNow);
        const QList<TvGuideCell> cells = TvGuideGrid::cells(c, kNow, from, from + hours * 3600);
        QCOMPARE(cells.size(), count);
        QCOMPARE(cells.first().start, from); // clipped: the programme began 40 minutes ago
        // programStart keeps the true start beside the clipped one. Playing from the archive and
        // setting reminders need the real time, not the window's edge.
        QCOMPARE(cells.first().programStart, kNow - 600 - 1800);
        QCOMPARE(cells.first().state, TvGuideCell::State::Past);
        QVERIFY(cells.first().catchup);
        QCOMPARE(cells.at(1).state, TvGuideCell::State::Now);
        // In the three hour case the last programme runs from kNow + 8400 to kNow + 10200, and its
        // cell is cut at kNow + 9000.
        QCOMPARE(cells.last().end, from + hours * 3600);
        QCOMPARE(cells.last().state, TvGuideCell::State::Future);
    }

    void overlappingAndUnreadableEntries()
    {
        TvChannel c = tvtest::channel(1, QStringLiteral("К"), false);
        c.past << tvtest::program(QStringLiteral("A"), at(kNow - 3600), at(kNow - 1200));
        c.past << tvtest::program(QStringLiteral("B"), at(kNow - 1800), at(kNow - 600)); // overlaps A
        // Entry times are text, so a guide can hold values that do not parse. Such an entry is
        // dropped and the readable ones around it stay, which is why two programmes come out of
        // three.
        c.past << TvProgram{QStringLiteral("bad"), QStringLiteral("yesterday"), QStringLiteral("today"), std::nullopt};
        const QList<TvGuideCell> p = TvGuideGrid::programmes(c, kNow);
        QCOMPARE(p.size(), 2);
        // Where two programmes overlap the earlier one keeps its length and the later one is
        // shortened: B was announced for kNow - 1800 but begins where A ends, at kNow - 1200.
        QCOMPARE(p.at(1).start, kNow - 1200);
        // Without time shift a past programme cannot be played.
        QVERIFY(!p.at(0).catchup);
        const QString line = TvGuideGrid::rowJson(c, kNow, TvGuideGrid::windowStartFor(kNow), kNow + 9000);
        QVERIFY(line.contains(QStringLiteral("\"state\":\"past\"")));
        QVERIFY(line.contains(QStringLiteral("\"catchup\":false")));
    }

    void marksEveryHalfHour()
    {
        const qint64 from = TvGuideGrid::windowStartFor(kNow);
        const QList<qint64> marks = TvGuideGrid::marks(from, from + 3 * 3600);
        // The window starts ten minutes after a half hour, so the first mark lies 20 minutes in,
        // at kNow - 600. Five more follow at 1800 second steps up to kNow + 8400; the next would
        // be kNow + 10200, past the end at kNow + 9000.
        QCOMPARE(marks.size(), 6);
        for (qint64 m : marks)
            QCOMPARE(m % 1800, 0);
        QVERIFY(marks.first() >= from && marks.first() < from + 1800);
    }

    void rowsLoadLazilyAtMostFourAtATime()
    {
        auto backend = backendWithChannels(9);
        // The delay keeps the first requests open long enough for the in-flight count to be read
        // before any of them finishes.
        for (int i = 1; i <= 9; ++i)
            backend->fullChannelDelayMs.insert(i, 200);
        auto vm = started(backend, nullptr);
        QTRY_VERIFY(!vm->loading());
        // Starting loads the list of channels and no guides. Those are asked for once the view
        // reports which rows it shows.
        QCOMPARE(vm->requestsMade(), 0);
        // Both ends are included, so this is six rows: four requests go out at once and two wait
        // for a free place.
        vm->setVisibleRows(0, 5);
        QCOMPARE(vm->requestsInFlight(), 4);
        QCOMPARE(vm->requestsMade(), 4);
        QTRY_COMPARE(vm->requestsMade(), 6);
        QVERIFY(vm->requestsInFlight() <= 4);
        QTRY_COMPARE(vm->requestsInFlight(), 0);
        // Cached for the screen's life: scrolling back asks nothing again.
        vm->setVisibleRows(0, 8);
        // The repeated call comes while rows 6 to 8 are still loading. The total of 9 shows that a
        // row already cached, waiting or in flight is not asked for twice.
        vm->setVisibleRows(0, 8);
        QTRY_COMPARE(vm->requestsInFlight(), 0);
        QCOMPARE(vm->requestsMade(), 9);
        QCOMPARE(backend->fullChannelCalls, 9);
        // The channel without a guide shows one cell.
        const QVariantList cells = vm->rowsVariant().at(2).toMap().value(QStringLiteral("cells")).toList();
        QCOMPARE(cells.size(), 1);
        QCOMPARE(cells.first().toMap().value(QStringLiteral("title")).toString(), TvGuideController::kNoProgram);
    }

    void keysKeepTheTimeAndScrollAtTheEdges()
    {
        auto vm = started(backendWithChannels(), nullptr);
        QTRY_VERIFY(!vm->loading());
        vm->setVisibleRows(0, 2);
        QTRY_VERIFY(vm->loadedChannel(1) && vm->loadedChannel(2) && vm->loadedChannel(3));
        QCOMPARE(vm->focusedRow(), 0);
        QCOMPARE(vm->focusedProgramme()->state, TvGuideCell::State::Now);
        const qint64 start = vm->windowStart();
        QCOMPARE(start, kNow - 1800);

        // Right through the window: at its edge it moves by half (90 minutes).
        for (int i = 0; i < 6; ++i)
            QVERIFY(vm->handleKey(Qt::Key_Right));
        QCOMPARE(vm->focusedProgramme()->programStart, kNow - 600 + 6 * 1800);
        QCOMPARE(vm->windowStart(), start + 5400);
        // Down keeps the time position: the programme of the same time on the next channel.
        const qint64 focusStart = vm->focusedProgramme()->programStart;
        vm->handleKey(Qt::Key_Down);
        QCOMPARE(vm->focusedRow(), 1);
        QCOMPARE(vm->focusedProgramme()->programStart, focusStart);
        // The row without a guide has no programme to focus; Down again stops at the last row.
        vm->handleKey(Qt::Key_Down);
        QVERIFY(!vm->focusedProgramme());
        vm->handleKey(Qt::Key_Down);
        QCOMPARE(vm->focusedRow(), 2);

        // Left to the guide's first entry, and no further.
        vm->handleKey(Qt::Key_Up);
        // A guide here has 24 programmes, so 40 presses are sure to run into its beginning and the
        // surplus ones must change nothing.
        for (int i = 0; i < 40; ++i)
            vm->handleKey(Qt::Key_Left);
        QCOMPARE(vm->focusedCell(), 0);
        QCOMPARE(vm->focusedProgramme()->programStart, kNow - 600 - 6 * 3600);
        // Together these two checks say that the window followed the focus: the first programme's
        // start lies inside it.
        QVERIFY(vm->windowStart() <= kNow - 600 - 6 * 3600);
        QVERIFY(vm->windowStart() + vm->windowSeconds() > kNow - 600 - 6 * 3600);
    }

    void enterActsByTheProgrammesTime()
    {
        auto db = freshDatabase();
        TvReminders reminders(*db);
        // The reminders have a clock of their own. It must agree with the controller's, or a
        // programme that is future in the grid could already be over for the reminders.
        reminders.setClock([] { return kNow; });
        auto backend = backendWithChannels();
        auto vm = started(backend, &reminders);
        QTRY_VERIFY(!vm->loading());
        vm->setVisibleRows(0, 2);
        QTRY_VERIFY(vm->loadedChannel(2));
        QSignalSpy opened(vm.get(), &TvGuideController::channelOpened);
        QSignalSpy snack(vm.get(), &TvGuideController::snackBar);

        // The current programme plays live.
        vm->activate();
        QTRY_COMPARE(opened.size(), 1);
        // The signal's second argument is the moment to play from, and 0 stands for live.
        QCOMPARE(opened.at(0).at(1).toLongLong(), qint64(0));
        // A past one of a time-shift channel plays from its start.
        vm->handleKey(Qt::Key_Left);
        vm->handleKey(Qt::Key_Return);
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened.at(1).at(1).toLongLong(), kNow - 600 - 1800);
        // Without catch-up it says so and opens nothing.
        vm->handleKey(Qt::Key_Down);
        vm->handleKey(Qt::Key_Return);
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.at(0).at(0).toString(), TvGuideController::kNoRecording);
        QVERIFY(vm->rowsVariant()
                    .at(1)
                    .toMap()
                    .value(QStringLiteral("cells"))
                    .toList()
                    .first()
                    .toMap()
                    .value(QStringLiteral("dimmed"))
                    .toBool());
        // A future one sets the reminder, and Enter again clears it.
        vm->handleKey(Qt::Key_Right);
        vm->handleKey(Qt::Key_Right);
        // A copy is kept because the checks below compare its values after further key presses.
        const TvGuideCell future = *vm->focusedProgramme();
        QCOMPARE(future.state, TvGuideCell::State::Future);
        vm->handleKey(Qt::Key_Return);
        // A reminder is looked up by channel and programme start together, so one channel can have
        // several.
        QVERIFY(reminders.contains(2, future.programStart));
        const QList<TvReminder> stored = db->reminders();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first(), (TvReminder{2, QStringLiteral("К2"), future.title, future.programStart, future.programEnd}));
        bool bell = false;
        for (const QVariant &cell : vm->rowsVariant().at(1).toMap().value(QStringLiteral("cells")).toList())
            bell = bell || cell.toMap().value(QStringLiteral("reminded")).toBool();
        QVERIFY(bell);
        vm->handleKey(Qt::Key_Return);
        QVERIFY(db->reminders().isEmpty());
        // Still the two from before: neither the refusal nor setting and clearing the reminder
        // opened a player.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(vm->focusedChannelId(), qint64(2));
    }

    void openedChannelsReachTheLivePlayersRoute()
    {
        auto backend = backendWithChannels();
        auto router = createAppRouter(nullptr);
        // A reminder names only the channel: its category is looked up.
        awaitTask(TvGuideController::openChannelById(backend, router.get(), 2));
        QCOMPARE(router->location(), QStringLiteral("/k"));
        QCOMPARE(router->current().params.value(QStringLiteral("categoryId")).toLongLong(), qint64(10));
        QCOMPARE(router->current().params.value(QStringLiteral("channelId")).toLongLong(), qint64(2));
        // With no start given the player opens live, which is what a reminder wants.
        QVERIFY(!router->current().params.contains(QStringLiteral("programmeStart")));

        // A past programme from the grid carries its start to the player.
        auto vm = started(backend, nullptr);
        vm->setProperty("router", QVariant::fromValue<QObject *>(router.get()));
        QTRY_VERIFY(!vm->loading());
        vm->setVisibleRows(0, 0);
        QTRY_VERIFY(vm->loadedChannel(1));
        vm->handleKey(Qt::Key_Left);
        const qint64 start = vm->focusedProgramme()->programStart;
        vm->handleKey(Qt::Key_Return);
        // Both openings were pushed, so the first player's route is still below this one.
        QTRY_COMPARE(router->depth(), 3);
        QCOMPARE(router->current().params.value(QStringLiteral("programmeStart")).toLongLong(), start);
        // The route carries the loaded channel with its twelve past programmes. The bare one from
        // the category list has none.
        QCOMPARE(router->current().params.value(QStringLiteral("channel")).value<TvChannel>().past.size(),
                 backend->fullChannels.value(1).past.size());
    }

    void favouritesTabWhileAChannelIsPinned()
    {
        auto backend = backendWithChannels();
        auto vm = started(backend, nullptr);
        QTRY_VERIFY(!vm->loading());
        QCOMPARE(vm->tabNames(), (QStringList{QStringLiteral("Общие"), QStringLiteral("Новости")}));
        // Pinning adds the favourites in front while the guide is open, so the other tabs move up
        // by one and index 0 now means the favourites.
        backend->preferences().setPinnedTvChannelIds({3, 1});
        QCOMPARE(vm->tabNames().first(), TvGuideController::kFavorites);
        vm->selectTab(0);
        QTRY_VERIFY(!vm->loading());
        QCOMPARE(vm->channels().size(), 2);
        // Pinned as 3, 1 but shown with channel 1 first: the order in which channels were pinned
        // does not decide the rows.
        QCOMPARE(vm->channels().at(0).id, qint64(1));
        QCOMPARE(vm->selectedTab(), 0);
        // Opened with no category the guide starts on the favourites.
        auto second = started(backend, nullptr, std::nullopt);
        QTRY_VERIFY(!second->loading());
        QCOMPARE(second->selectedTab(), 0);
        QCOMPARE(second->channels().size(), 2);
    }

    void remindersNoticeFromAMinuteBefore()
    {
        auto db = freshDatabase();
        // The clock lambdas hold this by reference, so assigning to it moves time for the
        // reminders.
        qint64 now = 10'000;
        QList<TvReminder> notified;
        {
            TvReminders reminders(*db);
            reminders.setClock([&now] { return now; });
            reminders.add(TvReminder{5, QStringLiteral("Пять"), QStringLiteral("Фильм"), 10'100, 12'000});
            reminders.add(TvReminder{6, QStringLiteral("Шесть"), QStringLiteral("Прошло"), 9'000, 9'900});
        }
        // Survives a restart; the passed one goes at the first check.
        TvReminders reminders(*db);
        reminders.setClock([&now] { return now; });
        // Clock and notifier are set before start, because start already makes a check.
        reminders.setNotifier([&notified](const TvReminder &r) { notified << r; });
        reminders.start();
        QCOMPARE(reminders.list().size(), 1);
        QVERIFY(!reminders.noticeVisible());
        // The start is 10'100 and the notice is due 60 seconds earlier, so 10'039 is one second
        // too soon and 10'040 is the first moment that counts.
        now = 10'039;
        reminders.check();
        QVERIFY(!reminders.noticeVisible());
        now = 10'040;
        reminders.check();
        QVERIFY(reminders.noticeVisible());
        QCOMPARE(reminders.noticeTitle(), QStringLiteral("Фильм"));
        QCOMPARE(reminders.noticeFocus(), 0);
        QCOMPARE(notified.size(), 1);
        // Told once.
        reminders.check();
        QCOMPARE(notified.size(), 1);

        // Keys: Right to "Закрыть", Left back, Enter switches.
        QSignalSpy switched(&reminders, &TvReminders::switchRequested);
        QVERIFY(reminders.handleKey(Qt::Key_Right));
        QCOMPARE(reminders.noticeFocus(), 1);
        QVERIFY(reminders.handleKey(Qt::Key_Left));
        // A key the notice has no use for is reported as not handled, and so is Enter once the
        // notice is gone. The caller can then pass it on to the screen below.
        QVERIFY(!reminders.handleKey(Qt::Key_G));
        QVERIFY(reminders.handleKey(Qt::Key_Return));
        QCOMPARE(switched.size(), 1);
        QCOMPARE(switched.at(0).at(0).toLongLong(), qint64(5));
        QVERIFY(!reminders.noticeVisible());
        QVERIFY(!reminders.handleKey(Qt::Key_Return));

        // The command line's view: due until the start, then removed.
        QCOMPARE(TvReminders::takeDue(*db, 10'100).size(), 1);
        QCOMPARE(TvReminders::takeDue(*db, 10'101).size(), 0);
        QVERIFY(db->reminders().isEmpty());
    }

    void backClosesTheNotice()
    {
        auto db = freshDatabase();
        TvReminders reminders(*db);
        reminders.setClock([] { return qint64(500); });
        // Both start less than a minute after 500, so one check makes both due. They are shown one
        // after the other, not together.
        reminders.add(TvReminder{1, QStringLiteral("А"), QStringLiteral("Первое"), 520, 600});
        reminders.add(TvReminder{2, QStringLiteral("Б"), QStringLiteral("Второе"), 530, 600});
        reminders.check();
        QCOMPARE(reminders.noticeTitle(), QStringLiteral("Первое"));
        QSignalSpy switched(&reminders, &TvReminders::switchRequested);
        QVERIFY(reminders.handleKey(Qt::Key_Escape));
        // The next due one follows, with the focus on "Переключить" again.
        QCOMPARE(reminders.noticeTitle(), QStringLiteral("Второе"));
        QCOMPARE(reminders.noticeFocus(), 0);
        // Position 1 is the closing button, so Enter here dismisses the notice. The empty spy
        // afterwards covers both ways out, Escape and this button.
        reminders.setNoticeFocus(1);
        reminders.handleKey(Qt::Key_Return);
        QVERIFY(!reminders.noticeVisible());
        QCOMPARE(switched.size(), 0);
    }
};

// No window is needed, so the test runs on a plain QCoreApplication. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestTvGuide)
#include "test_tv_guide.moc"
