/*
 * Runs a writer process against one SQLite file, kills it with SIGKILL after a chosen number of
 * reported cycles, and checks that the file still holds what was reported. Each round seeds
 * playlist rows, starts the writer, waits for its death, reopens the database and compares its
 * rows with the last cycle number read from the pipe. The same file serves every round, so later
 * rounds write to a database that has already been through earlier kills. Seeding has to be
 * committed before the writer starts, and the writer has to be dead before the checks begin.
 */
#include "data/db/app_database.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Playlist rows seeded per round for the writer to delete (one per cycle).
constexpr qint64 kPlaylistRowsPerRound = 2000;
// Distance between the first cycle numbers of two rounds, so ids do not collide in the shared
// file: round 0 seeds 1000000 to 1001999, round 1 starts at 2000000.
constexpr qint64 kRoundSpan = 1000000;

// A plain connection to the file, for what the database layer does not offer.
class RawConnection {
public:
    // Qt keeps connections in a registry by name, so the counter gives every instance a name of
    // its own.
    explicit RawConnection(const QString &path) : m_name(QStringLiteral("crash-raw-%1").arg(++s_counter))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.open();
    }
    ~RawConnection()
    {
        {
            // The inner block destroys this handle before removeDatabase runs; Qt warns that a
            // connection is still in use if a handle outlives it. Passing false avoids reopening
            // the connection just to close it.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }
    QStringList column(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        QStringList out;
        // The error text comes back as a row of its own, so a comparison with the expected rows
        // fails and prints the reason.
        if (!q.exec())
            return {QStringLiteral("failed: ") + q.lastError().text()};
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    qint64 count(const QString &sql, const QVariantList &values = {}) const
    {
        const QStringList rows = column(sql, values);
        return rows.size() == 1 ? rows[0].toLongLong() : -1;
    }

private:
    static inline int s_counter = 0;
    QString m_name;
};

// Reads the writer's stdout ("writing", then the number of each finished
// cycle) and kills the writer with SIGKILL as soon as it has reported
// killAfter cycles; the kill lands wherever the writer has got to by then.
class WriterOutput : public QObject {
public:
    WriterOutput(QProcess &process, int killAfter) : m_process(process), m_killAfter(killAfter)
    {
        connect(&process, &QProcess::readyReadStandardOutput, this, &WriterOutput::read);
    }
    void read()
    {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            // Only whole lines are taken, so a number cut off by the kill stays unread and does
            // not count as a finished cycle.
            if (line == "writing") {
                writing = true;
            } else {
                lastCycle = line.toLongLong();
                ++reported;
            }
            // With killAfter 0 the count alone would already be satisfied, so the "writing" line
            // is what triggers the kill. The killed flag limits it to one kill while later lines
            // still update lastCycle.
            if (writing && !killed && reported >= m_killAfter) {
                m_process.kill();
                killed = true;
            }
        }
    }
    bool writing = false;
    bool killed = false;
    // Stays -1 when no cycle was reported, which makes the range first..last empty.
    qint64 lastCycle = -1;
    int reported = 0; // cycles

private:
    QProcess &m_process;
    const int m_killAfter;
};

// Everything the cycles first..last wrote, as the writer describes it.
QString missingFromCycles(AppDatabase &db, const RawConnection &raw, qint64 first, qint64 last)
{
    // Stops at the first thing not found and names it; an empty string means all cycles in the
    // range are complete.
    for (qint64 n = first; n <= last; ++n) {
        const QString id = QStringLiteral("f%1").arg(n);
        const auto film = db.getMovie(id);
        if (!film || film->title != QStringLiteral("Фильм %1").arg(n) || film->watchedTimestamp == 0)
            return QStringLiteral("film %1 or its viewing").arg(id);
        if (film->playerUrls.value_or(MoviePlayerUrls{}).iframeUrl != QStringLiteral("https://127.0.0.3/embed/%1").arg(n))
            return QStringLiteral("player address of %1").arg(id);
        if (raw.count(QStringLiteral("SELECT count(*) FROM WatchedPart WHERE movieId = ? AND season = '1' AND episode = ?"),
                      {id, QString::number(n)})
            != 1)
            return QStringLiteral("watched episode of %1").arg(id);
        const auto favorite = db.getFavoriteById(id);
        // Cycles divisible by three must end without a favourite, the others with one whose
        // timestamp is the cycle number: 1000002 has none, 1000003 has one.
        if (n % 3 == 0 ? favorite.has_value() : (!favorite || favorite->timestamp != n))
            return QStringLiteral("favourite state of %1").arg(id);
        // The underscore matches exactly one character, so cycle 1000000 does not pick up ids of a
        // longer number.
        if (raw.count(QStringLiteral("SELECT count(*) FROM notification WHERE id LIKE ?"), {QStringLiteral("n%1-_").arg(n)}) != 3)
            return QStringLiteral("notifications of cycle %1").arg(n);
        if (raw.count(QStringLiteral("SELECT count(*) FROM HistoryDto WHERE query = ?"), {QStringLiteral("запрос %1").arg(n)})
            != 1)
            return QStringLiteral("search of cycle %1").arg(n);
        if (raw.count(QStringLiteral("SELECT count(*) FROM PlaylistItem WHERE id = ?"), {n}) != 0)
            return QStringLiteral("deletion of playlist row %1").arg(n);
    }
    return {};
}

} // namespace

class TestDbCrashIntegrity : public QObject {
    Q_OBJECT

private slots:
    void survivesKillsDuringWrites()
    {
#ifndef Q_OS_UNIX
        QSKIP("needs SIGKILL");
#else
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("storage105_6"));
        {
            // Leaves the tables and the film "p", which the seeded playlist rows refer to, in the
            // file before any raw insert.
            auto db = AppDatabase::openFile(path);
            MovieDto film;
            film.id = QStringLiteral("p");
            db->upsertMovie(film);
        }
        // Cycles the writer reports before the kill; it keeps writing while the kill is under way.
        const QList<int> killAfter = {0, 1, 3, 7, 20, 2, 60, 0, 150, 11};
        for (int round = 0; round < killAfter.size(); ++round) {
            const qint64 first = (round + 1) * kRoundSpan;
            {
                RawConnection raw(path);
                // Declared after raw, as is the query below, so both are destroyed before raw
                // removes the connection.
                QSqlDatabase db = raw.db();
                QVERIFY(db.transaction());
                QSqlQuery insert(db);
                insert.prepare(QStringLiteral("INSERT INTO PlaylistItem (id, movieId, url) VALUES (?, 'p', 'u')"));
                for (qint64 id = first; id < first + kPlaylistRowsPerRound; ++id) {
                    insert.addBindValue(id);
                    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
                }
                QVERIFY(db.commit());
            }

            QProcess writer;
            writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // Connected before the start so no output is missed, and declared after the process
            // because it holds a reference to it.
            WriterOutput output(writer, killAfter[round]);
            writer.start(QStringLiteral(VYX_DB_CRASH_WRITER), {path, QString::number(first)});
            QVERIFY2(writer.waitForStarted(30000), qPrintable(writer.errorString()));
            // The macro runs the event loop while it waits, which is what lets the output be read
            // and the kill be sent.
            QTRY_VERIFY2_WITH_TIMEOUT(output.killed, qPrintable(QStringLiteral("round %1: the writer did not report").arg(round)),
                                      60000);
            // The process must be gone before the file is opened again, or the checks would race
            // with its writes.
            QTRY_COMPARE_WITH_TIMEOUT(writer.state(), QProcess::NotRunning, 30000);
            // A writer that ended by itself would give NormalExit and fail the round, as nothing
            // would have been interrupted.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
            output.read(); // lines that were on their way when the kill landed
            const qint64 last = output.lastCycle;

            auto db = AppDatabase::openFile(path);
            RawConnection raw(path);
            QCOMPARE(raw.column(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
            QCOMPARE(raw.column(QStringLiteral("PRAGMA foreign_key_check")), QStringList());
            const QString missing = missingFromCycles(*db, raw, first, last);
            QVERIFY2(missing.isEmpty(),
                     qPrintable(
                         QStringLiteral("round %1, cycles %2..%3: %4 is missing").arg(round).arg(first).arg(last).arg(missing)));
            // Transactions are whole, including the cycle the kill interrupted.
            QCOMPARE(raw.count(QStringLiteral("SELECT count(*) FROM WatchedPart wp JOIN MovieDto m ON m.id = wp.movieId "
                                              "WHERE m.watchedTimestamp = 0")),
                     0);
            // Cutting the last two characters turns the three ids of a cycle into one group key,
            // so a group of one or two rows reveals a half-written cycle. Rows of earlier rounds
            // are counted too.
            QCOMPARE(raw.count(QStringLiteral("SELECT count(*) FROM (SELECT substr(id, 1, length(id) - 2) AS cycle "
                                              "FROM notification GROUP BY cycle HAVING count(*) != 3)")),
                     0);
            qInfo("round %d: killed after cycle %lld", round, last);
        }
#endif
    }
};

QTEST_GUILESS_MAIN(TestDbCrashIntegrity)
#include "test_db_crash_integrity.moc"
