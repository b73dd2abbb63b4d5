// Per-tick cost of the database change feeds with 5,000 watched films and
// 20,000 watched episodes: the query itself (run on the reader thread) and
// what the UI thread pays per delivered tick, including a QML-style reader
// of DbFeed::items, while the list stays the same and while it changes.
#include "data/db/app_database.h"
#include "data/db/db_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <thread>

namespace {

constexpr int kFilms = 5000;
constexpr int kPartsPerFilm = 4; // 20,000 watched episodes
constexpr int kTicks = 5; // ticks watched per UI-thread measurement

MovieDto sampleFilm(int i)
{
    MovieDto m;
    m.id = QString::number(100000 + i);
    m.title = QStringLiteral("Фильм номер %1").arg(i);
    m.titleEnglish = QStringLiteral("Film number %1").arg(i);
    m.year = QStringLiteral("2021");
    m.genres = QStringLiteral("драма, комедия, приключения");
    m.country = QStringLiteral("Россия");
    m.poster = QStringLiteral("https://127.0.0.1/posters/%1.jpg").arg(i);
    m.rating = QStringLiteral("7.4");
    m.collapseId = QString::number(500000 + i);
    m.description = QString(QStringLiteral("Описание фильма. ")).repeated(20);
    for (int a = 0; a < 8; ++a)
        m.actors.append(CastBaseDto{a, QStringLiteral("Актёр %1").arg(a), QStringLiteral("https://127.0.0.1/p.jpg")});
    m.directors = {CastBaseDto{1, QStringLiteral("Режиссёр"), QString()}};
    for (int s = 0; s < 3; ++s)
        m.sequels.append(SequelDto{s, QStringLiteral("Сиквел"), QStringLiteral("драма"), QStringLiteral("7"), QString()});
    MoviePlayerUrls urls;
    urls.iframeUrl = QStringLiteral("https://127.0.0.3/embed/%1").arg(i);
    urls.voices = {QStringLiteral("Оригинал"), QStringLiteral("Дубляж")};
    m.playerUrls = urls;
    m.watchedTimestamp = 1700000000000 + i;
    return m;
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    QString connection = QStringLiteral("bench-reader");

    Fixture()
    {
        db = AppDatabase::openFile(dir.filePath(QStringLiteral("storage105_6")));
        for (int i = 0; i < kFilms; ++i)
            db->upsertMovie(sampleFilm(i));
        for (int i = 0; i < kFilms; ++i)
            for (int e = 1; e <= kPartsPerFilm; ++e)
                db->markAsWatched(QString::number(100000 + i), std::pair{QStringLiteral("1"), QString::number(e)});
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        reader.setDatabaseName(db->filePath());
        reader.open();
    }
    QSqlDatabase reader() { return QSqlDatabase::database(connection); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Times the handling of every event on the UI thread (notify() sees every
// thread's events; only this one's are timed). A feed's completed
// query arrives as an event for its DbReader, and the feed's signals (with
// whatever their listeners do) run inside it.
class TimingApp : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        // Other threads' events (the reader's queries among them) pass untimed.
        if (m_depth > 0 || QThread::currentThread() != thread())
            return QCoreApplication::notify(receiver, event);
        // The receiver may be gone afterwards (a single-shot timer is).
        const bool delivery = qobject_cast<DbReader *>(receiver) != nullptr;
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        const qint64 ns = clock.nsecsElapsed();
        --m_depth;
        maxEventNs = std::max(maxEventNs, ns);
        if (delivery) {
            ++deliveries;
            deliveryNs += ns;
            maxDeliveryNs = std::max(maxDeliveryNs, ns);
        }
        return handled;
    }

    void reset()
    {
        deliveries = 0;
        deliveryNs = 0;
        maxDeliveryNs = 0;
        maxEventNs = 0;
    }

    int deliveries = 0;
    qint64 deliveryNs = 0;
    qint64 maxDeliveryNs = 0;
    qint64 maxEventNs = 0;

private:
    int m_depth = 0;
};

TimingApp *timingApp()
{
    return static_cast<TimingApp *>(QCoreApplication::instance());
}

// Reads the feed's items the way a QML binding does whenever the property
// notifies, touching the first and last row. A QQmlEngine, not a bare
// QJSEngine: only the QML engine wraps a QVariantList without converting
// every row up front, and the application reads items through one.
class ScriptReader : public QObject {
    Q_OBJECT
public:
    explicit ScriptReader(DbFeed *feed)
    {
        QJSEngine::setObjectOwnership(feed, QJSEngine::CppOwnership);
        m_feed = m_engine.newQObject(feed);
        m_read = m_engine.evaluate(
            QStringLiteral("(function (feed) { const rows = feed.items; "
                           "return rows.length ? rows.length + rows[0].title + rows[rows.length - 1].title : ''; })"));
        const QMetaObject *meta = feed->metaObject();
        const QMetaProperty items = meta->property(meta->indexOfProperty("items"));
        connect(feed, items.notifySignal(), this, metaObject()->method(metaObject()->indexOfSlot("read()")));
    }
    int reads = 0;
    QString last;

public slots:
    void read()
    {
        last = m_read.call({m_feed}).toString();
        ++reads;
    }

private:
    QQmlEngine m_engine;
    QJSValue m_feed;
    QJSValue m_read;
};

// Another connection that keeps moving one film to the top of the watched
// list, so that every tick of the feed brings a changed list.
class BackgroundWriter {
public:
    explicit BackgroundWriter(const QString &path)
        : m_thread([this, path] {
              const QString name = QStringLiteral("bench-writer");
              {
                  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                  db.setDatabaseName(path);
                  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
                  db.open();
                  QSqlQuery q(db);
                  q.prepare(QStringLiteral("UPDATE MovieDto SET watchedTimestamp = "
                                           "(SELECT max(watchedTimestamp) + 1 FROM MovieDto) WHERE id = ?"));
                  int i = 0;
                  while (!m_stop) {
                      q.addBindValue(QString::number(100000 + (i++ % kFilms)));
                      q.exec();
                      for (int w = 0; w < 50 && !m_stop; ++w)
                          std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  }
              }
              QSqlDatabase::removeDatabase(name);
          })
    { }
    ~BackgroundWriter()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_watchWatched_query(benchmark::State &state)
{
    QSqlDatabase db = fixture().reader();
    for (auto _ : state) {
        const QList<MovieDto> films = AppDatabase::queryWatched(db);
        benchmark::DoNotOptimize(films.size());
        if (films.size() != kFilms)
            state.SkipWithError("wrong film count");
    }
}
BENCHMARK(BM_watchWatched_query)->Unit(benchmark::kMillisecond);

void BM_watchWatchedParts_query(benchmark::State &state)
{
    QSqlDatabase db = fixture().reader();
    for (auto _ : state) {
        const QList<WatchedPart> parts = AppDatabase::queryWatchedParts(db, QStringLiteral("102500"));
        benchmark::DoNotOptimize(parts.size());
    }
}
BENCHMARK(BM_watchWatchedParts_query)->Unit(benchmark::kMicrosecond);

void BM_watchRecentHistory_query(benchmark::State &state)
{
    QSqlDatabase db = fixture().reader();
    for (auto _ : state)
        benchmark::DoNotOptimize(AppDatabase::queryRecentHistory(db).size());
}
BENCHMARK(BM_watchRecentHistory_query)->Unit(benchmark::kMicrosecond);

struct UiThreadFigures {
    double maxGapMs = 0;
    double cpuMs = 0;
    double otherThreadsCpuMs = 0; // the reader thread's queries, mostly
};

qint64 cpuNs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 otherThreadsCpuNs()
{
    return cpuNs(CLOCK_PROCESS_CPUTIME_ID) - cpuNs(CLOCK_THREAD_CPUTIME_ID);
}

// Runs the UI thread's event loop for a while with a 1 ms heartbeat and
// records the longest gap between its runs (a frame is ~16 ms) and the
// thread's CPU time. begin runs once the heartbeat is going.
UiThreadFigures watchUiThread(int ms, const std::function<void()> &begin = {})
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 maxGap = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        maxGap = std::max(maxGap, now - last);
        last = now;
    });
    timingApp()->reset();
    const qint64 cpuBefore = cpuNs(CLOCK_THREAD_CPUTIME_ID);
    const qint64 othersBefore = otherThreadsCpuNs();
    heartbeat.start();
    last = clock.nsecsElapsed();
    if (begin)
        begin();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    heartbeat.stop();
    return {double(maxGap) / 1e6, double(cpuNs(CLOCK_THREAD_CPUTIME_ID) - cpuBefore) / 1e6,
            double(otherThreadsCpuNs() - othersBefore) / 1e6};
}

constexpr int kWatchMs = DbFeed::kIntervalMs * (kTicks - 1) + DbFeed::kIntervalMs / 2;

// The same watch with no feed: what the loaded machine and the heartbeat
// cost by themselves.
void BM_uiThreadWithoutFeeds(benchmark::State &state)
{
    for (auto _ : state) {
        const UiThreadFigures ui = watchUiThread(kWatchMs);
        state.counters["max_ui_gap_ms"] = ui.maxGapMs;
        state.counters["ui_cpu_ms"] = ui.cpuMs;
        state.counters["max_ui_event_ms"] = double(timingApp()->maxEventNs) / 1e6;
    }
}
BENCHMARK(BM_uiThreadWithoutFeeds)->Iterations(1)->Unit(benchmark::kMillisecond);

// The UI thread while watchWatched ticks, with a script reading items as a
// QML binding would. Argument 0: the list stays the same; 1: another
// connection changes it before every tick. delivery_* is the UI-thread
// time per delivered tick, the script's reading included; max_ui_event_ms
// the longest UI-thread event of any kind; *_tick_cpu_ms what the other
// threads (the reader's queries; with 1 also the writer) spent on the
// first list and on each later tick.
void BM_watchWatched_uiThreadWhileTicking(benchmark::State &state)
{
    const bool changing = state.range(0) != 0;
    for (auto _ : state) {
        std::optional<BackgroundWriter> writer;
        if (changing)
            writer.emplace(fixture().db->filePath());
        auto feed = fixture().db->watchWatched();
        ScriptReader script(feed.get());
        int emissions = 0;
        qint64 firstCpu = 0; // other threads' CPU up to the first list: the full conversion
        const qint64 before = otherThreadsCpuNs();
        QObject::connect(feed.get(), &DbFeed::updated, [&] {
            if (++emissions == 1)
                firstCpu = otherThreadsCpuNs() - before;
        });
        const UiThreadFigures ui = watchUiThread(kWatchMs, [&feed] { feed->start(); });
        const TimingApp &app = *timingApp();
        state.counters["max_ui_gap_ms"] = ui.maxGapMs;
        state.counters["ui_cpu_ms"] = ui.cpuMs;
        state.counters["max_ui_event_ms"] = double(app.maxEventNs) / 1e6;
        state.counters["first_tick_cpu_ms"] = double(firstCpu) / 1e6;
        state.counters["later_tick_cpu_ms"] =
            emissions > 1 ? (ui.otherThreadsCpuMs - double(firstCpu) / 1e6) / (emissions - 1) : 0.0;
        state.counters["emissions"] = emissions;
        state.counters["items_reads"] = script.reads;
        state.counters["delivery_max_ms"] = double(app.maxDeliveryNs) / 1e6;
        state.counters["delivery_mean_ms"] = app.deliveries ? double(app.deliveryNs) / app.deliveries / 1e6 : 0.0;
        if (emissions == 0 || script.last.isEmpty())
            state.SkipWithError("the feed delivered nothing");
    }
}
BENCHMARK(BM_watchWatched_uiThreadWhileTicking)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Destroying a feed that holds the 5,000 films, as leaving a screen does.
void BM_watchWatched_destroyFeed(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto feed = fixture().db->watchWatched();
        QEventLoop loop;
        QObject::connect(feed.get(), &DbFeed::updated, &loop, &QEventLoop::quit);
        feed->start();
        loop.exec();
        state.ResumeTiming();
        feed.reset();
    }
}
BENCHMARK(BM_watchWatched_destroyFeed)->Iterations(3)->Unit(benchmark::kMillisecond);

// The QML form of the 5,000 films (the map of each film) built and freed:
// the reader thread's work when every film is new to the feed.
void BM_watchWatched_itemsForQml(benchmark::State &state)
{
    QSqlDatabase db = fixture().reader();
    const QList<MovieDto> films = AppDatabase::queryWatched(db);
    for (auto _ : state) {
        QVariantList out;
        for (const MovieDto &m : films)
            out.append(AppDatabase::movieVariant(m));
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_watchWatched_itemsForQml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    TimingApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_db_feeds.moc"
