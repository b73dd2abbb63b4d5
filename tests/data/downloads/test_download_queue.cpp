#include "await_task.h"
#include "data/downloads/disk_space.h"
#include "data/downloads/movie_download_manager.h"
#include "data/downloads/season_plan.h"
#include "data/dto/json_document.h"
#include "scripted_http_server.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray payload(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 17 + i / 97) & 0xff);
    return b;
}

constexpr qint64 kMb = 1024 * 1024;

// A manager on a throw-away registry; every download goes where it is asked.
struct Fixture {
    QTemporaryDir dir;
    std::optional<QString> chosen;
    MovieDownloadManager manager{[] { return RequestRules(); }};

    Fixture()
    {
        manager.setRegistryFile(dir.filePath(QStringLiteral("downloads.json")));
        manager.setSaveFileChooser([this](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return chosen; });
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    QString start(const QString &url, const QString &episode)
    {
        chosen = path(episode + QStringLiteral(".mp4"));
        MovieDownloadManager::StartRequest r;
        r.movieId = QStringLiteral("m");
        r.movieTitle = QStringLiteral("Title");
        r.url = url;
        r.voice = QStringLiteral("v");
        r.season = QStringLiteral("1");
        r.episode = episode;
        const auto entry = awaitTask(manager.startWithSaveDialog(r));
        return entry ? entry->id : QString();
    }
    DownloadStatus status(const QString &id) const { return manager.findById(id)->status; }
    bool settleAll()
    {
        const bool settled = QTest::qWaitFor([&] { return manager.runningCount() == 0 && manager.queue().isEmpty(); }, 30000);
        awaitTask(manager._persist());
        return settled;
    }
};

// A film record with one season whose episodes offer the given voices.
MovieDto seriesWith(const QList<QStringList> &episodeVoices, const QString &base)
{
    QString episodes;
    for (int i = 0; i < episodeVoices.size(); ++i) {
        QStringList quoted;
        for (const QString &v : episodeVoices.at(i))
            quoted << QLatin1Char('"') + v + QLatin1Char('"');
        if (i > 0)
            episodes += QLatin1Char(',');
        episodes += QStringLiteral(R"({"episode":"%1","iframe_url":"%2/e%1.bin","voices":[%3]})")
                        .arg(i + 1)
                        .arg(base, quoted.join(QLatin1Char(',')));
    }
    const QString text = QStringLiteral(R"({"id":"42","title":"Сериал: тест","playerUrls":{"seasons":[)"
                                        R"({"season":"1","episodes":[%1]},{"season":"2","episodes":[]}]}})")
                             .arg(episodes);
    const auto document = JsonDocument::parse(text.toUtf8());
    return *MovieDto::tryFromJson(document->root());
}

} // namespace

class TestDownloadQueue : public QObject {
    Q_OBJECT

    ScriptedHttpServer m_http;
    QByteArray m_body = payload(300'000);

    void routeSlow(const QString &path)
    {
        ScriptedResponse slow;
        slow.body = m_body;
        slow.chunkSize = 20'000;
        slow.chunkDelayMs = 40;
        m_http.route(path, slow);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_http.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
        for (int i = 1; i <= 4; ++i)
            routeSlow(QStringLiteral("/e%1.bin").arg(i));
        ScriptedResponse fast;
        fast.body = m_body;
        m_http.route(QStringLiteral("/fast.bin"), fast);
    }

    // Two slots: the third and fourth wait in order and start as others end.
    void queueRespectsTheLimitAndOrder()
    {
        Fixture f;
        QStringList startOrder;
        connect(&f.manager, &MovieDownloadManager::entriesChanged, this, [&] {
            for (const DownloadEntry &e : f.manager.entries()) {
                if (e.status == DownloadStatus::downloading && !startOrder.contains(e.id))
                    startOrder << e.id;
            }
        });
        const QString a = f.start(m_http.url(QStringLiteral("/e1.bin")), QStringLiteral("1"));
        const QString b = f.start(m_http.url(QStringLiteral("/e2.bin")), QStringLiteral("2"));
        const QString c = f.start(m_http.url(QStringLiteral("/e3.bin")), QStringLiteral("3"));
        const QString d = f.start(m_http.url(QStringLiteral("/e4.bin")), QStringLiteral("4"));
        QCOMPARE(f.manager.runningCount(), 2);
        QCOMPARE(f.status(a), DownloadStatus::downloading);
        QCOMPARE(f.status(c), DownloadStatus::queued);
        QCOMPARE(f.manager.queue(), (QStringList{c, d}));
        QCOMPARE(f.manager.queuePosition(d), 2);
        QVERIFY(f.manager.isRunning(d));

        // Starting a waiting one again returns it as it is, without a dialog.
        const QString again = f.start(m_http.url(QStringLiteral("/e3.bin")), QStringLiteral("3"));
        QCOMPARE(again, c);
        QCOMPARE(f.manager.queue(), (QStringList{c, d}));

        // d moves ahead of c; moving past either end is refused.
        QVERIFY(f.manager.moveQueued(d, -1));
        QVERIFY(!f.manager.moveQueued(d, -1));
        QVERIFY(!f.manager.moveQueued(c, +1));
        QVERIFY(!f.manager.moveQueued(a, -1));
        QCOMPARE(f.manager.queue(), (QStringList{d, c}));

        // The first slot that frees goes to d, the next to c; never more than two.
        int most = 0;
        connect(&f.manager, &MovieDownloadManager::entriesChanged, this, [&] { most = qMax(most, f.manager.runningCount()); });
        QVERIFY(f.settleAll());
        QCOMPARE(startOrder.mid(2), (QStringList{d, c}));
        QVERIFY(most <= 2);
        for (const QString &id : {a, b, c, d})
            QCOMPARE(f.status(id), DownloadStatus::completed);
        QCOMPARE(QFileInfo(f.path(QStringLiteral("3.mp4"))).size(), m_body.size());
    }

    void cancelingAWaitingDownloadWritesNothing()
    {
        Fixture f;
        f.manager.setMaxParallel(1);
        const QString a = f.start(m_http.url(QStringLiteral("/e1.bin")), QStringLiteral("1"));
        const QString b = f.start(m_http.url(QStringLiteral("/e2.bin")), QStringLiteral("2"));
        QCOMPARE(f.status(b), DownloadStatus::queued);
        awaitTask(f.manager.cancel(b));
        QCOMPARE(f.status(b), DownloadStatus::canceled);
        QVERIFY(f.manager.queue().isEmpty());
        QVERIFY(!f.manager.isRunning(b));
        QVERIFY(f.settleAll());
        QCOMPARE(f.status(a), DownloadStatus::completed);
        QCOMPARE(f.status(b), DownloadStatus::canceled);
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("2.mp4.part"))));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("2.mp4"))));
    }

    // A raised limit starts waiting ones at once; the limit stays in 1..5.
    void limitIsClampedAndRaisingItStartsWaiters()
    {
        Fixture f;
        f.manager.setMaxParallel(0);
        QCOMPARE(f.manager.maxParallel(), 1);
        f.manager.setMaxParallel(9);
        QCOMPARE(f.manager.maxParallel(), 5);
        f.manager.setMaxParallel(1);
        f.start(m_http.url(QStringLiteral("/e1.bin")), QStringLiteral("1"));
        const QString b = f.start(m_http.url(QStringLiteral("/e2.bin")), QStringLiteral("2"));
        QCOMPARE(f.status(b), DownloadStatus::queued);
        f.manager.setMaxParallel(2);
        QCOMPARE(f.status(b), DownloadStatus::downloading);
        QVERIFY(f.settleAll());
    }

    // What waited when the last run ended comes back interrupted.
    void queuedEntriesReadBackAsInterrupted()
    {
        QTemporaryDir dir;
        const QString registry = dir.filePath(QStringLiteral("downloads.json"));
        {
            MovieDownloadManager first([] { return RequestRules(); });
            first.setRegistryFile(registry);
            first.setMaxParallel(1);
            first.setSaveFileChooser(
                [&](QString name, QString) -> QCoro::Task<std::optional<QString>> { co_return dir.filePath(name); });
            awaitTask(first.ensureLoaded());
            for (const QString &e : {QStringLiteral("1"), QStringLiteral("2")}) {
                MovieDownloadManager::StartRequest r;
                r.movieId = QStringLiteral("m");
                r.movieTitle = QStringLiteral("T");
                r.url = m_http.url(QStringLiteral("/e%1.bin").arg(e));
                r.voice = QStringLiteral("v");
                r.season = QStringLiteral("1");
                r.episode = e;
                awaitTask(first.startWithSaveDialog(r));
            }
            awaitTask(first._persist());
            QFile file(registry);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().contains("\"status\":\"queued\""));
        }
        MovieDownloadManager second([] { return RequestRules(); });
        second.setRegistryFile(registry);
        awaitTask(second.ensureLoaded());
        const auto waited = second.find(QStringLiteral("m"), QStringLiteral("v"), QStringLiteral("1"), QStringLiteral("2"));
        QVERIFY(waited);
        QCOMPARE(waited->status, DownloadStatus::canceled);
        QCOMPARE(waited->error, QStringLiteral("Прервано"));
    }

    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("needed");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<QString>("text");
        QTest::addRow("GB and MB") << qint64(1288490189) << 300 * kMb
                                   << QStringLiteral("Недостаточно места на диске: нужно 1.2 GB, свободно 300 MB");
        QTest::addRow("KB and bytes") << qint64(12 * 1024) << qint64(512)
                                      << QStringLiteral("Недостаточно места на диске: нужно 12 KB, свободно 512 B");
        QTest::addRow("nothing free") << 150 * kMb << qint64(-5)
                                      << QStringLiteral("Недостаточно места на диске: нужно 150 MB, свободно 0 B");
    }
    void sizeTexts()
    {
        QFETCH(qint64, needed);
        QFETCH(qint64, available);
        QFETCH(QString, text);
        QCOMPARE(DiskSpace::shortageText(needed, available), text);
    }

    // The answer's length plus the margin must fit; short of it the entry
    // fails at once and no file is made. Just enough starts the transfer.
    void freeSpaceIsCheckedBeforeWriting_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<bool>("fits");
        QTest::addRow("short by one byte") << DiskSpace::kMargin + 300'000 - 1 << false;
        QTest::addRow("exactly enough") << DiskSpace::kMargin + 300'000 << true;
        QTest::addRow("unknown") << qint64(-1) << true;
    }
    void freeSpaceIsCheckedBeforeWriting()
    {
        QFETCH(qint64, available);
        QFETCH(bool, fits);
        Fixture f;
        QStringList asked;
        f.manager.setFreeSpaceProvider([&](const QString &path) {
            asked << path;
            return available;
        });
        const QString id = f.start(m_http.url(QStringLiteral("/fast.bin")), QStringLiteral("1"));
        QVERIFY(f.settleAll());
        const DownloadEntry e = *f.manager.findById(id);
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.first(), f.path(QStringLiteral("1.mp4")));
        if (fits) {
            QCOMPARE(e.status, DownloadStatus::completed);
            return;
        }
        QCOMPARE(e.status, DownloadStatus::failed);
        QCOMPARE(e.error, DiskSpace::shortageText(DiskSpace::kMargin + 300'000, available));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("1.mp4.part"))));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("1.mp4"))));
    }

    // A queued download is checked when its turn comes, against the space
    // left then; the next in line still starts.
    void queuedDownloadIsCheckedWhenItStarts()
    {
        Fixture f;
        f.manager.setMaxParallel(1);
        qint64 available = 10'000 * kMb;
        f.manager.setFreeSpaceProvider([&](const QString &) { return available; });
        const QString a = f.start(m_http.url(QStringLiteral("/e1.bin")), QStringLiteral("1"));
        const QString b = f.start(m_http.url(QStringLiteral("/e2.bin")), QStringLiteral("2"));
        const QString c = f.start(m_http.url(QStringLiteral("/fast.bin")), QStringLiteral("3"));
        QCOMPARE(f.status(b), DownloadStatus::queued);
        QVERIFY(QTest::qWaitFor([&] { return f.manager.findById(a)->bytesReceived > 0; }, 20000));
        available = 50 * kMb;
        QVERIFY(f.settleAll());
        QCOMPARE(f.status(a), DownloadStatus::completed);
        QCOMPARE(f.status(b), DownloadStatus::failed);
        QCOMPARE(f.status(c), DownloadStatus::failed);
        QVERIFY(f.manager.findById(b)->error->startsWith(QStringLiteral("Недостаточно места на диске: нужно")));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("2.mp4.part"))));
    }

    // The file system refuses more bytes mid-transfer (a file size limit
    // stands in for a full disk): the entry fails with the disk message, the
    // partial file keeps what was written and no target file appears.
    void fullDiskKeepsThePartialFile()
    {
        Fixture f;
        f.manager.setFreeSpaceProvider([](const QString &) { return qint64(-1); });
        QVERIFY(f.manager.findById(QStringLiteral("none")) == std::nullopt);
        awaitTask(f.manager.ensureLoaded());
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 100'000;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const QString id = f.start(m_http.url(QStringLiteral("/fast.bin")), QStringLiteral("1"));
        const bool settled = f.settleAll();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        QVERIFY(settled);
        const DownloadEntry e = *f.manager.findById(id);
        QCOMPARE(e.status, DownloadStatus::failed);
        QVERIFY2(e.error && e.error->startsWith(QStringLiteral("Недостаточно места на диске: нужно ")),
                 qPrintable(e.error.value_or(QString())));
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("1.mp4"))));
        const QFileInfo part(f.path(QStringLiteral("1.mp4.part")));
        QVERIFY(part.exists());
        QCOMPARE(part.size(), 100'000);
        QCOMPARE(e.bytesReceived, 100'000);

        // With room again, a retry continues the partial file.
        ScriptedResponse ranged;
        ranged.body = m_body;
        ranged.honourRange = true;
        m_http.route(QStringLiteral("/fast.bin"), ranged);
        QVERIFY(awaitTask(f.manager.retry(id)));
        QVERIFY(f.settleAll());
        QCOMPARE(f.status(id), DownloadStatus::completed);
        QFile done(f.path(QStringLiteral("1.mp4")));
        QVERIFY(done.open(QIODevice::ReadOnly));
        QVERIFY(done.readAll() == m_body);
        QCOMPARE(m_http.requests().last().header("range"), QByteArray("bytes=100000-"));
    }

    void seasonVoices_data()
    {
        QTest::addColumn<QList<QStringList>>("episodes");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QStringList>("voices");
        const QList<QStringList> mixed{{QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("C"), QStringLiteral("A")}};
        QTest::addRow("first appearance") << mixed << QString() << QStringList{"A", "B", "C"};
        QTest::addRow("remembered first") << mixed << QStringLiteral("C") << QStringList{"C", "A", "B"};
        QTest::addRow("remembered not offered") << mixed << QStringLiteral("Z") << QStringList{"A", "B", "C"};
        QTest::addRow("no voices") << QList<QStringList>{{}, {}} << QString() << QStringList{};
    }
    void seasonVoices()
    {
        QFETCH(QList<QStringList>, episodes);
        QFETCH(QString, remembered);
        QFETCH(QStringList, voices);
        const MovieDto movie = seriesWith(episodes, m_http.url(QString()));
        const std::optional<QString> r = remembered.isEmpty() ? std::nullopt : std::optional<QString>(remembered);
        QCOMPARE(SeasonPlan::voices(movie, QStringLiteral("1"), r), voices);
        QVERIFY(SeasonPlan::voices(movie, QStringLiteral("2")).isEmpty());
        QVERIFY(SeasonPlan::voices(movie, QStringLiteral("9")).isEmpty());
    }

    // Only episodes offering the voice; named as single downloads; already
    // downloaded and running ones are marked and left out when started.
    void seasonDownloadSkipsWhatIsDoneOrRunning()
    {
        Fixture f;
        f.manager.setMaxParallel(1);
        const QString base = m_http.url(QString());
        const MovieDto movie = seriesWith({{"A"}, {"A", "B"}, {"B"}, {"A"}}, base);
        // Episode 1 is complete on disk, episode 2 runs.
        const QString folder = f.path(QStringLiteral("season"));
        const auto first = SeasonPlan::plan(movie, QStringLiteral("1"), QStringLiteral("A"), folder, {});
        QCOMPARE(first.size(), 3);
        QCOMPARE(first.at(0).fileName, QStringLiteral("Сериал_ тест_S1_E1_A.mp4"));
        QCOMPARE(first.at(0).savePath, folder + QStringLiteral("/Сериал_ тест_S1_E1_A.mp4"));
        QCOMPARE(first.at(2).episode, QStringLiteral("4"));
        QCOMPARE(first.at(1).id, QStringLiteral("42|A|1|2"));

        DownloadEntry done;
        done.id = first.at(0).id;
        done.status = DownloadStatus::completed;
        done.savePath = f.path(QStringLiteral("done.mp4"));
        QFile file(done.savePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DownloadEntry running;
        running.id = first.at(1).id;
        running.status = DownloadStatus::downloading;
        const auto plan = SeasonPlan::plan(movie, QStringLiteral("1"), QStringLiteral("A"), folder, {done, running});
        QCOMPARE(plan.at(0).skip, QStringLiteral("downloaded"));
        QCOMPARE(plan.at(1).skip, QStringLiteral("running"));
        QCOMPARE(plan.at(2).skip, std::nullopt);

        // A complete entry whose file is gone is offered again.
        QVERIFY(QFile::remove(done.savePath));
        QCOMPARE(SeasonPlan::plan(movie, QStringLiteral("1"), QStringLiteral("A"), folder, {done}).at(0).skip, std::nullopt);

        MovieDownloadManager::SeasonRequest request;
        request.movieId = movie.id;
        request.movieTitle = movie.title;
        request.season = QStringLiteral("1");
        request.voice = QStringLiteral("A");
        request.items = plan;
        QSignalSpy season(&f.manager, &MovieDownloadManager::seasonStarted);
        const QStringList ids = awaitTask(f.manager.startSeason(request));
        QCOMPARE(ids, QStringList{first.at(2).id});
        QCOMPARE(season.size(), 1);
        QCOMPARE(season.first().at(2).toStringList(), ids);

        // All of it: the three go in episode order, the first on top.
        Fixture g;
        g.manager.setMaxParallel(1);
        request.items = first;
        const QStringList all = awaitTask(g.manager.startSeason(request));
        QCOMPARE(all.size(), 3);
        QCOMPARE(g.manager.entries().first().episode, QStringLiteral("1"));
        QCOMPARE(g.manager.queue(), all.mid(1));
        // Starting it again adds nothing: everything is on its way.
        QVERIFY(awaitTask(g.manager.startSeason(request)).isEmpty());
        QVERIFY(g.settleAll());
        for (const QString &id : all)
            QCOMPARE(g.status(id), DownloadStatus::completed);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Сериал_ тест_S1_E4_A.mp4")));
        QCOMPARE(QFileInfo(g.manager.findById(all.last())->savePath).size(), m_body.size());
    }
};

QTEST_GUILESS_MAIN(TestDownloadQueue)
#include "test_download_queue.moc"
