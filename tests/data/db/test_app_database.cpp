/*
 * Runs AppDatabase on real SQLite files in a temporary directory: the schema and its upgrades,
 * records written and read back, files that must be refused, and feeds that repeat their query on
 * a timer. Most tests take a fresh path, open it with AppDatabase::openFile, act through its
 * methods and check the outcome through its getters or through a RawConnection that sees the bare
 * tables. Feed tests start a feed, let the event loop run until a list arrives, then hold value()
 * against items() or against a fresh query. An open AppDatabase keeps other openers out, so a test
 * that reopens a path lets the first one go beforehand.
 */
#include "data/db/app_database.h"
#include "data/dto/json_readers.h"

#include <QFile>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// A second, plain connection to the file: how the tests look behind the
// database layer (and add the playlist rows the application never adds).
class RawConnection {
public:
    // The counter gives each instance its own connection name, "raw-1", then "raw-2", because
    // addDatabase() with a name in use replaces the connection behind it. A test can therefore
    // hold several at once. SQLite creates a missing file on first use, which lets the upgrade
    // tests build an old file before AppDatabase sees it.
    explicit RawConnection(const QString &path) : m_name(QStringLiteral("raw-%1").arg(++s_counter))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
        // SQLite keeps this setting per connection and normally starts with it off. Without it the
        // raw DELETE in deletingFilmCascades would leave the child rows behind.
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    ~RawConnection()
    {
        {
            // The handle sits in an inner block so that it is gone before removeDatabase(), which
            // warns and breaks the connection's queries if a handle is still alive. Passing false
            // avoids opening a closed connection just to close it again.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Binds the values in order to the ? marks and returns the query, so the caller can step
    // through rows or read lastError(). A failed statement only logs a warning, so a test that
    // depends on it has to check the outcome itself. The query must not outlive this object, whose
    // destructor removes the connection.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qWarning() << "raw:" << sql << q.lastError().text();
        return q;
    }
    // The first column of the first row. A missing row gives an invalid QVariant, for which
    // isNull() is true just as it is for a stored NULL.
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q = exec(sql, values);
        return q.next() ? q.value(0) : QVariant();
    }
    QStringList columns(const QString &table)
    {
        QStringList out;
        QSqlQuery q = exec(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Lets a test fetch the QSqlDatabase itself and run AppDatabase's static query functions on
    // this connection, for a read that bypasses the feed.
    QString name() const { return m_name; }

private:
    static inline int s_counter = 0;
    QString m_name;
};

// The collapse id is the id with "c" in front ("7" gives "c7"), so a lookup that mixes up the two
// keys finds nothing. A watched time of 0 means not watched, and watchWatched() leaves such films
// out.
MovieDto film(const QString &id, qint64 watched = 0)
{
    MovieDto m;
    m.id = id;
    m.title = QStringLiteral("Фильм ") + id;
    m.genres = QStringLiteral("драма");
    m.collapseId = QStringLiteral("c") + id;
    m.watchedTimestamp = watched;
    return m;
}

// Queries run one at a time in the order they were started, and their
// lists arrive in that order: once a feed started now has its list, every
// query started before has finished and whatever it sent has arrived.
void waitForEarlierQueries(AppDatabase &db)
{
    // The history feed serves only as a marker in the queue. The spy is connected before start()
    // so that the one emission it waits for cannot be missed.
    auto barrier = db.watchRecentHistory();
    QSignalSpy arrived(barrier.get(), &DbFeed::updated);
    barrier->start();
    // On failure the macro returns from this helper only: the calling test is marked as failed but
    // runs on.
    QVERIFY2(arrived.wait(10000), "the search history feed gave no list");
}

// The signal QML bindings on DbFeed.items listen to.
QMetaMethod itemsNotifySignal(const DbFeed &feed)
{
    // Finds the signal through the property's own declaration, so a test counts exactly what a
    // binding would react to, whatever the signal is called.
    const QMetaObject *meta = feed.metaObject();
    return meta->property(meta->indexOfProperty("items")).notifySignal();
}

// The QML form of a record as Qt reads the record's JSON text: what items
// must hold, value types included.
QVariant jsonVariant(const Json &json)
{
    return QJsonDocument::fromJson(jsonBytes(json)).toVariant();
}
QVariant expectedItem(const MovieDto &m)
{
    QVariantMap map = jsonVariant(m.toJson()).toMap();
    // Set apart from the JSON with the field's own type, replacing any value under that key,
    // because difference() compares types as well as values.
    map.insert(QStringLiteral("watchedTimestamp"), m.watchedTimestamp);
    return map;
}
QVariant expectedItem(const PlaylistItemWithData &row)
{
    // The film is nested in the same form as when it is listed alone, timestamp included. A row
    // without a watched part still carries the key with an invalid value; leaving the key out
    // would show up as a difference in the key lists.
    return QVariantMap{
        {QStringLiteral("item"), jsonVariant(row.item.toJson())},
        {QStringLiteral("movie"), expectedItem(row.movie)},
        {QStringLiteral("watchedPartId"), row.watchedPartId ? QVariant::fromValue(*row.watchedPartId) : QVariant()}};
}
// The general case, for records whose QML form is their JSON and nothing more. For MovieDto and
// PlaylistItemWithData the plain overloads above win, since a non-template function is preferred
// when both match equally well.
template <typename T>
QVariant expectedItem(const T &record)
{
    return jsonVariant(record.toJson());
}

// Where two QML values differ (type, nullness or value), or an empty text.
QString difference(const QVariant &actual, const QVariant &expected, const QString &at = QStringLiteral("items"))
{
    // Compared before the values because QVariant's == converts between number types: an int 5
    // equals a qint64 5, yet they are not the same type to hand to QML.
    if (actual.metaType() != expected.metaType() || actual.isNull() != expected.isNull())
        return at + QStringLiteral(": ") + QString::fromLatin1(actual.typeName()) + QStringLiteral(" instead of ")
            + QString::fromLatin1(expected.typeName());
    if (expected.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = actual.toMap();
        const QVariantMap e = expected.toMap();
        // QVariantMap keeps its keys sorted, so the lists compare equal whatever the insertion
        // order was. Equal keys also mean that a.value() below finds a real entry and not a
        // default.
        if (a.keys() != e.keys())
            return at + QStringLiteral(": keys ") + a.keys().join(u',') + QStringLiteral(" instead of ") + e.keys().join(u',');
        for (auto it = e.begin(); it != e.end(); ++it) {
            // The path grows at each level, so a nested mismatch is reported as, for example,
            // "items[0].movie.title: ...". The first difference found ends the search.
            const QString d = difference(a.value(it.key()), it.value(), at + u'.' + it.key());
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    if (expected.typeId() == QMetaType::QVariantList) {
        const QVariantList a = actual.toList();
        const QVariantList e = expected.toList();
        // Has to come before the loop, which indexes both lists by the expected length; a shorter
        // actual list would be read past its end.
        if (a.size() != e.size())
            return at + QStringLiteral(": %1 elements instead of %2").arg(a.size()).arg(e.size());
        for (qsizetype i = 0; i < e.size(); ++i) {
            const QString d = difference(a[i], e[i], at + QStringLiteral("[%1]").arg(i));
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    if (actual != expected)
        return at + QStringLiteral(": ") + actual.toString() + QStringLiteral(" instead of ") + expected.toString();
    return {};
}

// Builds the expected items from the feed's own value(), so an empty result says that the two
// views agree, not that the list itself is right. Tests that need the latter also compare value()
// with a fresh query.
template <typename T>
QString itemsDifference(const TypedFeed<T> &feed)
{
    QVariantList expected;
    for (const T &record : feed.value())
        expected.append(expectedItem(record));
    return difference(feed.items(), expected);
}

// Starts the feed and waits up to five seconds for its first list, with the spy connected first so
// the signal cannot slip by. The result is a reference, so the feed has to outlive its use. When
// nothing arrives there is only a warning and whatever value() holds, so callers check the
// contents.
template <typename T>
const QList<T> &firstEmission(TypedFeed<T> &feed)
{
    QSignalSpy spy(&feed, &DbFeed::updated);
    feed.start();
    if (!spy.wait(5000))
        qWarning() << "feed did not emit";
    return feed.value();
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself: it fills
// a table, and the slot of the same name without the ending runs once per row, reading its columns
// with QFETCH.
class TestAppDatabase : public QObject {
    Q_OBJECT

private:
    // Deletes the directory with all test databases when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_files = 0;
    // The counter makes each path new ("storage105_6-1", then "storage105_6-2"), so no test or
    // data row meets a file left by another. The file itself is not created here.
    QString nextPath() { return m_dir.filePath(QStringLiteral("storage105_6-%1").arg(++m_files)); }

private slots:
    void createsSchemaInOrder()
    {
        const QString path = nextPath();
        auto db = AppDatabase::openFile(path);
        QCOMPARE(db->userVersion(), AppDatabase::kSchemaVersion);
        const auto tables = db->tables();
        QStringList names;
        for (const auto &t : tables)
            names << t.first;
        // Compares names and order together, so a table added to the schema has to be added here
        // at its place too.
        QCOMPARE(names,
                 (QStringList{"HistoryDto", "MovieDto", "WatchedPart", "favorite", "notification", "PlaylistItem", "TvReminder",
                              "WatchPosition"}));
        // Index 1 is MovieDto in the list just checked. The columns must match movieColumns() in
        // order as well, which holds for a fresh file but need not for an upgraded one.
        QCOMPARE(tables[1].second, AppDatabase::movieColumns());
        RawConnection raw(path);
        // WAL mode is recorded in the database file, so a separate connection can see what
        // AppDatabase set.
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                                           "('index_WatchedPart_movieId', 'index_PlaylistItem_movieId')"))
                     .toInt(),
                 2);
    }

    void movieRoundTrip()
    {
        auto db = AppDatabase::openFile(nextPath());
        MovieDto m = film(QStringLiteral("7"), 1234);
        // Quotes and a piece of SQL inside a value must come back unchanged, which works only if
        // the text is bound as a value and not pasted into the statement.
        m.titleEnglish = QStringLiteral("Film's \"name\"; DROP TABLE MovieDto;--");
        m.actors = {CastBaseDto{5, QStringLiteral("Актёр"), QStringLiteral("p.jpg")}};
        m.operator_ = {CastBaseDto{6, QStringLiteral("Оператор"), QString()}};
        m.sequels = {SequelDto{9, QStringLiteral("Сиквел"), QStringLiteral("g"), QStringLiteral("7.1"), QString()}};
        m.seasons = {MovieSeason{QStringLiteral("1"), {}}};
        m.canceled = true;
        m.adver = true;
        m.nextEpisode = QStringLiteral("2x3");
        MoviePlayerUrls urls;
        urls.iframeUrl = QStringLiteral("https://127.0.0.3/p");
        urls.voices = {QStringLiteral("Оригинал")};
        m.playerUrls = urls;
        db->upsertMovie(m);

        // The fields are compared one by one first so that a failure names the field; the
        // comparison of whole records at the end catches those not listed.
        auto back = db->getMovie(QStringLiteral("7"));
        QVERIFY(back);
        QCOMPARE(back->titleEnglish, m.titleEnglish);
        QCOMPARE(back->actors, m.actors);
        QCOMPARE(back->operator_, m.operator_);
        QCOMPARE(back->sequels, m.sequels);
        QCOMPARE(back->seasons, m.seasons);
        QVERIFY(back->canceled && back->adver && !back->finished && !back->lgbt);
        QCOMPARE(back->playerUrls, m.playerUrls);
        // Fields that were left unset: a missing optional comes back as nullopt, not as empty
        // text, and a description never filled in comes back empty.
        QCOMPARE(back->year, std::nullopt);
        QCOMPARE(back->description, QString());
        QCOMPARE(*back, m); // torrent lists are never stored; both empty here

        QCOMPARE(db->getMovieByCollapseId(QStringLiteral("c7"))->id, QStringLiteral("7"));
        QVERIFY(!db->getMovie(QStringLiteral("8")));
        // Searched for as literal text this matches nothing. Read as part of the SQL, the OR would
        // be true for the stored film and return it.
        QVERIFY(!db->getMovieByCollapseId(QStringLiteral("' OR 1=1 --")));
    }

    void upsertWatchedTimestamp_data()
    {
        // Each row gives the time already in the file, the time in the record written over it and
        // the time expected after. With 500 stored and 0 incoming, 500 must remain, so refreshing
        // a film from a record that carries no time does not make it unwatched.
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("incoming");
        QTest::addColumn<qint64>("expected");
        QTest::addRow("zero keeps the stored time") << qint64(500) << qint64(0) << qint64(500);
        QTest::addRow("non-zero replaces it") << qint64(500) << qint64(900) << qint64(900);
        QTest::addRow("never watched stays zero") << qint64(0) << qint64(0) << qint64(0);
    }
    void upsertWatchedTimestamp()
    {
        QFETCH(qint64, stored);
        QFETCH(qint64, incoming);
        QFETCH(qint64, expected);
        auto db = AppDatabase::openFile(nextPath());
        db->upsertMovie(film(QStringLiteral("1"), stored));
        MovieDto update = film(QStringLiteral("1"), incoming);
        update.title = QStringLiteral("Новое");
        db->upsertMovie(update);
        const auto back = db->getMovie(QStringLiteral("1"));
        QCOMPARE(back->watchedTimestamp, expected);
        // Shows that the rest of the record was written even when the old time was kept, so the
        // update was not skipped as a whole.
        QCOMPARE(back->title, QStringLiteral("Новое"));
    }

    void upsertWithoutPlayerUrlsClearsThem()
    {
        const QString path = nextPath();
        auto db = AppDatabase::openFile(path);
        MovieDto m = film(QStringLiteral("1"));
        m.playerUrls = MoviePlayerUrls{};
        m.playerUrls->iframeUrl = QStringLiteral("https://127.0.0.3/x");
        db->upsertMovie(m);
        // Unlike a zero watchedTimestamp, a missing playerUrls is not replaced by the stored
        // value: the second upsert must clear the column.
        m.playerUrls.reset();
        db->upsertMovie(m);
        RawConnection raw(path);
        // Checked on the bare column because the getter reports no player URLs for empty text too,
        // as readsLooseRows shows; only the raw value tells NULL from ''.
        QVERIFY(raw.scalar(QStringLiteral("SELECT playerUrls FROM MovieDto WHERE id = '1'")).isNull());
        QVERIFY(!db->getMovie(QStringLiteral("1"))->playerUrls);
    }

    void markAsWatched()
    {
        const QString path = nextPath();
        auto db = AppDatabase::openFile(path);
        // markAsWatched() stamps the time itself, so the exact value is unknown here. A time taken
        // before the first call serves as the lower bound.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // Spaces and line breaks around the numbers must be trimmed before storing. Then the
        // second call names the same part as the first, the third names none, and the three calls
        // leave exactly one WatchedPart row.
        db->markAsWatched(QStringLiteral("42"), std::pair{QStringLiteral(" 1 "), QStringLiteral("3\n")});
        db->markAsWatched(QStringLiteral("42"), std::pair{QStringLiteral("1"), QStringLiteral("3")});
        db->markAsWatched(QStringLiteral("42"), std::nullopt);

        const auto m = db->getMovie(QStringLiteral("42"));
        QVERIFY(m);
        // Film 42 was never stored, so marking it has to create a row, with an empty title.
        QCOMPARE(m->title, QString());
        QVERIFY(m->watchedTimestamp >= before);
        RawConnection raw(path);
        QSqlQuery q = raw.exec(QStringLiteral("SELECT season, episode FROM WatchedPart WHERE movieId = '42'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("1"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("3"));
        QVERIFY(!q.next());

        // An existing film keeps its fields and gets the new time.
        db->upsertMovie(film(QStringLiteral("5")));
        db->markAsWatched(QStringLiteral("5"), std::nullopt);
        QCOMPARE(db->getMovie(QStringLiteral("5"))->title, QStringLiteral("Фильм 5"));
        QVERIFY(db->getMovie(QStringLiteral("5"))->watchedTimestamp >= before);
    }

    void clearingWatched()
    {
        const QString path = nextPath();
        auto db = AppDatabase::openFile(path);
        db->markAsWatched(QStringLiteral("1"), std::pair{QStringLiteral("1"), QStringLiteral("1")});
        db->clearAllWatched();
        // The film survives with its time set back to 0; what gets deleted is its watched parts.
        QCOMPARE(db->getMovie(QStringLiteral("1"))->watchedTimestamp, 0);
        RawConnection raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM WatchedPart")).toInt(), 0);
    }

    void deletingFilmCascades()
    {
        const QString path = nextPath();
        auto db = AppDatabase::openFile(path);
        // Also creates film 1, which both child tables refer to. With foreign keys on, the
        // playlist insert below would be rejected without it.
        db->markAsWatched(QStringLiteral("1"), std::pair{QStringLiteral("1"), QStringLiteral("2")});
        RawConnection raw(path);
        raw.exec(QStringLiteral("INSERT INTO PlaylistItem (movieId, url) VALUES ('1', 'u')"));
        // Makes sure there is a row to lose; otherwise the zero counts at the end would hold even
        // if nothing cascaded.
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM PlaylistItem")).toInt(), 1);
        // Deleted behind AppDatabase's back, so the cascade has to come from the table definitions
        // in the file and not from code that deletes film by film.
        raw.exec(QStringLiteral("DELETE FROM MovieDto WHERE id = '1'"));
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM WatchedPart")).toInt(), 0);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM PlaylistItem")).toInt(), 0);
    }

    void listsRoundTrip()
    {
        auto db = AppDatabase::openFile(nextPath());
        FavoriteDto f{QStringLiteral("1"), QStringLiteral("Т"), QStringLiteral("g"), std::nullopt, QStringLiteral("p"), 2, 77};
        db->insertFavorite(f);
        f.title = QStringLiteral("Т2");
        // A second insert with the same id must replace the row, not fail or add another: the new
        // title is what comes back.
        db->insertFavorite(f);
        QCOMPARE(db->getFavoriteById(QStringLiteral("1")), f);
        db->removeFavoriteById(QStringLiteral("1"));
        QVERIFY(!db->getFavoriteById(QStringLiteral("1")));

        NotificationDto n{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("g"), QStringLiteral("8"), {}};
        NotificationDto n2{QStringLiteral("2"), QStringLiteral("B"), QString(), std::nullopt, {}};
        db->insertListNotification({n, n2});
        QCOMPARE(db->getListNotification().size(), 2);
        QCOMPARE(db->getNotificationById(QStringLiteral("2"))->genres, QString());
        db->removeNotificationById(QStringLiteral("1"));
        // Compares whole records, so it also checks that the optional fields of the remaining
        // notification come back as nullopt.
        QCOMPARE(db->getListNotification(), QList<NotificationDto>{n2});
    }

    void dbInt_data()
    {
        // SQLite may return a value of another type than the column declares, so one conversion
        // has to cope with null, numbers and text.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("expected");
        QTest::addRow("null") << QVariant() << qint64(0);
        QTest::addRow("integer") << QVariant(qint64(1700000000000)) << qint64(1700000000000);
        // Cut towards zero: -2.9 becomes -2, where rounding down would give -3.
        QTest::addRow("double truncates") << QVariant(-2.9) << qint64(-2);
        QTest::addRow("numeric text") << QVariant(QStringLiteral("15")) << qint64(15);
        QTest::addRow("other text") << QVariant(QStringLiteral("yes")) << qint64(0);
        // Text counts only when all of it is a whole number. "1.5" gives 0, although a real number
        // 1.5 would be cut to 1.
        QTest::addRow("decimal text") << QVariant(QStringLiteral("1.5")) << qint64(0);
    }
    void dbInt()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, expected);
        QCOMPARE(AppDatabase::_dbInt(value), expected);
    }

    void readsLooseRows()
    {
        // Rows written by other builds: flags as text, bad JSON in list columns.
        const QString path = nextPath();
        auto db = AppDatabase::openFile(path);
        RawConnection raw(path);
        // Each value strains one conversion. A flag of 2.5 counts as set, text in place of a list
        // gives an empty list, and an empty playerUrls gives none. One bad column must not make
        // the whole film unreadable.
        raw.exec(QStringLiteral("INSERT INTO MovieDto (id, canceled, finished, watchedTimestamp, actors, playerUrls) "
                                "VALUES ('9', '1', 2.5, '77', 'not json', '')"));
        const auto m = db->getMovie(QStringLiteral("9"));
        QVERIFY(m->canceled);
        QVERIFY(m->finished);
        QCOMPARE(m->watchedTimestamp, 77);
        QVERIFY(m->actors.isEmpty());
        QVERIFY(!m->playerUrls);
    }

    void migratesVersion2WithSomeColumns()
    {
        const QString path = nextPath();
        {
            // The block closes this connection before openFile() runs, so the old file is complete
            // and nothing else holds it.
            RawConnection raw(path);
            // Some later columns, such as description and actors, are already there, while others,
            // such as canceled and finished, are not. The upgrade has to add just the missing
            // ones, because SQLite rejects ADD COLUMN for a name that exists.
            raw.exec(QStringLiteral("CREATE TABLE MovieDto (id TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL "
                                    "DEFAULT '', titleEnglish TEXT, year TEXT, genres TEXT NOT NULL DEFAULT '', "
                                    "country TEXT, season TEXT, series TEXT, poster TEXT, age TEXT, duration TEXT, "
                                    "rating TEXT, ratingKinopoisk TEXT, ratingImdb TEXT, ratingTmdb TEXT, "
                                    "collapseQuality TEXT, collapseId TEXT, watchedTimestamp INTEGER NOT NULL "
                                    "DEFAULT 0, playerUrls TEXT, description TEXT NOT NULL DEFAULT '', "
                                    "actors TEXT NOT NULL DEFAULT '[]')"));
            raw.exec(QStringLiteral("INSERT INTO MovieDto (id, title, watchedTimestamp) VALUES ('1', 'Old', 5)"));
            raw.exec(QStringLiteral("PRAGMA user_version = 2"));
        }
        auto db = AppDatabase::openFile(path);
        QCOMPARE(db->userVersion(), AppDatabase::kSchemaVersion);
        RawConnection raw(path);
        QStringList have = raw.columns(QStringLiteral("MovieDto"));
        QStringList want = AppDatabase::movieColumns();
        // Sorted because ALTER TABLE appends new columns at the end, so an upgraded table can hold
        // the same columns in another order than a fresh one.
        have.sort();
        want.sort();
        QCOMPARE(have, want);
        // Upgrades never create the old tables; the positions table is new in version 6.
        QVERIFY(raw.columns(QStringLiteral("favorite")).isEmpty());
        QVERIFY(raw.columns(QStringLiteral("WatchPosition")).contains(QStringLiteral("position")));
        const auto m = db->getMovie(QStringLiteral("1"));
        QCOMPARE(m->title, QStringLiteral("Old"));
        QCOMPARE(m->watchedTimestamp, 5);
        // Writing a full record and reading it back shows that the upgraded table accepts a normal
        // write.
        db->upsertMovie(film(QStringLiteral("2")));
        QVERIFY(db->getMovie(QStringLiteral("2")));
    }

    void version5FileGainsReminderTable()
    {
        const QString path = nextPath();
        {
            // Starts from a current file and takes the reminder table away again below. The block
            // ends before the raw connection opens, and that one ends before the file is opened
            // again.
            auto db = AppDatabase::openFile(path);
            db->upsertHistory(HistoryDto{std::nullopt, QStringLiteral("kept")});
        }
        {
            RawConnection raw(path);
            raw.exec(QStringLiteral("DROP TABLE TvReminder"));
            // With the version set back to 5, the upgrade steps after it run again on a file that
            // still has its WatchPosition table, so they must accept a table that is already
            // there.
            raw.exec(QStringLiteral("PRAGMA user_version = 5"));
        }
        auto db = AppDatabase::openFile(path);
        QCOMPARE(db->userVersion(), AppDatabase::kSchemaVersion);
        db->insertReminder(TvReminder{7, QStringLiteral("Семь"), QStringLiteral("Поздно"), 3000, 4000});
        db->insertReminder(TvReminder{7, QStringLiteral("Семь"), QStringLiteral("Рано"), 1000, 2000});
        // The same channel and start replaces the row.
        db->insertReminder(TvReminder{7, QStringLiteral("Семь"), QStringLiteral("Рано, новое"), 1000, 2500});
        // Three inserts leave two rows, ordered by start: the reminder at 1000 comes first
        // although the one at 3000 was inserted before it.
        const QList<TvReminder> all = db->reminders();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0].title, QStringLiteral("Рано, новое"));
        QCOMPARE(all[0].end, 2500);
        QCOMPARE(all[1].start, 3000);
        // The bound is exclusive: with 3000, the reminder starting at 1000 goes and the one
        // starting at exactly 3000 stays. The result is the number removed.
        QCOMPARE(db->removeRemindersStartedBefore(3000), 1);
        // False because that row has just been removed; the next call finds its row and returns
        // true.
        QVERIFY(!db->removeReminder(7, 1000));
        QVERIFY(db->removeReminder(7, 3000));
        QVERIFY(db->reminders().isEmpty());
    }

    void failedFirstMigrationStepFailsOpening()
    {
        // Version 1 without a MovieDto table: adding playerUrls cannot work.
        const QString path = nextPath();
        {
            RawConnection raw(path);
            raw.exec(QStringLiteral("CREATE TABLE other (x)"));
            // The version number sends the file down the upgrade path; with no MovieDto to alter,
            // the first step has to fail.
            raw.exec(QStringLiteral("PRAGMA user_version = 1"));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, AppDatabase::openFile(path));
        // A refused file is not changed at all, not even switched to WAL.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        // Opened only after the byte comparison, so this connection cannot be what changed the
        // file.
        RawConnection raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    }

    // A second opener of the same file waits briefly, then refuses with a
    // clear message; once the first one closes, the file opens again.
    void secondOpenerRefuses()
    {
        const QString path = nextPath();
        // The wait is a static shared by all openers in the process. It is cut to 200 ms so that
        // the refusal comes quickly, and put back at the end for the tests that follow.
        const int saved = AppDatabase::lockWaitMs;
        AppDatabase::lockWaitMs = 200;
        auto first = AppDatabase::openFile(path);
        try {
            AppDatabase::openFile(path);
            QFAIL("opened a file in use");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("in use by another VYX process")), qPrintable(e.message()));
            // The kind, not the text, separates a file in use from a damaged one or a full disk,
            // so each refusal test checks it.
            QCOMPARE(e.kind(), DatabaseError::Kind::Locked);
        }
        // Destroying the first database is what frees the file; the same open that was refused
        // must now succeed.
        first.reset();
        QVERIFY(AppDatabase::openFile(path));
        AppDatabase::lockWaitMs = saved;
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // 32 bytes repeated 200 times make 6400, well over the 100 bytes of an SQLite header, so
        // the refusal is due to the content and not to a short file.
        QTest::addRow("not a database") << QByteArray("this is a text file, not SQLite\n").repeated(200)
                                        << QStringLiteral("not a database");
        // Fifteen characters and the zero byte make SQLite's 16-byte signature, and 84 more bytes
        // fill the 100-byte header. The zero is appended separately because constructing from a C
        // string stops before it. The file thus looks like a database at its start but has nothing
        // usable after that.
        QByteArray header("SQLite format 3");
        header.append('\0');
        QTest::addRow("truncated header") << header + QByteArray(84, '\x7f') << QString();
    }
    void refusesBadFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = nextPath();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        try {
            AppDatabase::openFile(path);
            QFAIL("opened a damaged file");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            QCOMPARE(e.kind(), DatabaseError::Kind::Damaged);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Refusing must leave the file byte for byte as it was, so that its contents can still be
        // kept aside or rescued.
        QCOMPARE(f.readAll(), content);
    }

    // "Начать с пустой базы": each damaged file is kept under its own dated
    // name, and the next open starts empty.
    void damagedFilesAreKeptAsideEachUnderItsOwnName()
    {
        const QString path = nextPath();
        QStringList copies;
        // The two contents differ, so reading a copy back shows that it holds this round's file
        // and not the other one's.
        for (const QByteArray &bad : {QByteArray(4096, '\x01'), QByteArray(4096, '\x02')}) {
            {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(bad);
            }
            QVERIFY_THROWS_EXCEPTION(DatabaseError, AppDatabase::openFile(path));
            const QString aside = AppDatabase::keepDamagedAside(path);
            QVERIFY(aside.startsWith(path + QStringLiteral(".damaged-")));
            QFile kept(aside);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), bad);
            copies << aside;
            // The damaged file is moved and not copied: its old path must be free for a new
            // database.
            QVERIFY(!QFile::exists(path));
            // The database returned here is a temporary, closed again at the end of the statement,
            // so the file can be removed next and the second round starts from a free path.
            QVERIFY(AppDatabase::openFile(path));
            QFile::remove(path);
        }
        // Both rounds run within moments of each other, so the name has to be unique even for
        // files put aside at nearly the same time; otherwise the second copy would replace the
        // first.
        QVERIFY(copies.at(0) != copies.at(1));
    }

    // A disk with no room for even the lock file is no "other process".
    void fullDiskIsToldApart()
    {
        // Writing past the file size limit raises this signal, which by default ends the process.
        // With it ignored, the write fails with an error that AppDatabase can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        // A limit of 0 means that no file can grow by even one byte. Only the soft limit is
        // lowered: an ordinary process may raise it again up to the hard limit, but could not
        // raise the hard limit back.
        const rlimit none{0, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &none);
        // The outcome is kept here and compared only after the old limit is back, because the
        // limit covers the whole process, including a test log written to a file.
        std::optional<DatabaseError::Kind> kind;
        try {
            AppDatabase::openFile(nextPath());
        } catch (const DatabaseError &e) {
            kind = e.kind();
        }
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(kind, std::optional(DatabaseError::Kind::NoSpace));
    }

    void refusesNewerSchema()
    {
        const QString path = nextPath();
        {
            RawConnection raw(path);
            // Derived from the constant, so the file stays one version too new when the schema
            // grows. It holds no tables; the number is all that marks it.
            raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(AppDatabase::kSchemaVersion + 1));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, AppDatabase::openFile(path));
    }

    void recentHistoryFeed()
    {
        auto db = AppDatabase::openFile(nextPath());
        for (const char *q : {"a", "b", "c", "d", "e", "f", "f"})
            db->upsertHistory(HistoryDto{std::nullopt, QString::fromLatin1(q)});
        auto feed = db->watchRecentHistory();
        const auto &rows = firstEmission(*feed);
        QStringList queries;
        for (const HistoryDto &h : rows)
            queries << h.query;
        // Of seven searches the five latest remain, newest first: "a" and "b" drop out. The
        // repeated "f" is listed twice, so equal searches are not merged.
        QCOMPARE(queries, (QStringList{"f", "f", "e", "d", "c"}));
        QVERIFY(rows[0].id > rows[1].id);
        QCOMPARE(feed->items().size(), 5);
        QCOMPARE(feed->items()[0].toMap().value("query").toString(), QStringLiteral("f"));
    }

    void watchedFeedOrder()
    {
        auto db = AppDatabase::openFile(nextPath());
        // With times 10, 0 and 30, film b is left out as unwatched and c comes before a, the
        // opposite of the order in which they were written.
        db->upsertMovie(film(QStringLiteral("a"), 10));
        db->upsertMovie(film(QStringLiteral("b"), 0));
        db->upsertMovie(film(QStringLiteral("c"), 30));
        auto feed = db->watchWatched();
        const auto &rows = firstEmission(*feed);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id, QStringLiteral("c"));
        QCOMPARE(rows[1].id, QStringLiteral("a"));

        FavoriteDto older{QStringLiteral("1"), QStringLiteral("x"), QString(), {}, {}, 0, 1};
        FavoriteDto newer{QStringLiteral("2"), QStringLiteral("y"), QString(), {}, {}, 0, 2};
        db->insertFavorite(older);
        db->insertFavorite(newer);
        auto favorites = db->watchFavorites();
        QCOMPARE(firstEmission(*favorites), (QList<FavoriteDto>{newer, older}));
    }

    // Per film its latest item when that one is unfinished, latest first, at most the limit;
    // removing a film keeps its voice.
    void continueRowAndVoices()
    {
        auto db = AppDatabase::openFile(nextPath());
        MovieDto cached = film(QStringLiteral("m1"));
        cached.collapseId = QStringLiteral("c1");
        cached.title = QStringLiteral("Сериал");
        db->upsertMovie(cached);
        // Builds a position with a fixed length of 1440, the number progress() divides by, and a
        // null voice becomes nullopt. The last argument is the time by which the latest item is
        // chosen and the row is ordered.
        auto at = [](const char *film, const char *s, const char *e, const char *voice, double pos, qint64 when) {
            return WatchPosition{QString::fromLatin1(film),
                                 QString::fromLatin1(s),
                                 QString::fromLatin1(e),
                                 voice ? std::optional<QString>(QString::fromUtf8(voice)) : std::nullopt,
                                 pos,
                                 1440,
                                 when};
        };
        db->saveWatchPosition(at("c1", "1", "1", "A", 600, 10));
        db->saveWatchPosition(at("c1", "1", "2", "B", 120, 20)); // latest of c1
        db->saveWatchPosition(at("c2", "", "", nullptr, 300, 15)); // a film not cached
        db->saveWatchPosition(at("c3", "1", "1", "A", 100, 5));
        db->saveWatchPosition(at("c3", "1", "2", "A", 0, 30)); // finished latest: c3 leaves the row
        // The latest item of c1 is episode 2 (time 20), that of c2 has time 15, and that of c3 has
        // time 30 but position 0. So c3 is dropped entirely, even though its episode 1 stands at
        // 100, and the row is c1, c2.
        QList<ContinueItem> row = db->continueRow();
        QCOMPARE(row.size(), 2);
        QCOMPARE(row[0].at, at("c1", "1", "2", "B", 120, 20));
        QCOMPARE(row[0].title, QStringLiteral("Сериал"));
        // Title and film id come from the cached film whose collapse id matches. A film that is
        // not cached, such as c2, still appears, with an empty title.
        QCOMPARE(row[0].movieId, QStringLiteral("m1"));
        QCOMPARE(row[0].progress(), 120.0 / 1440);
        QCOMPARE(row[1].at.collapseId, QStringLiteral("c2"));
        QCOMPARE(row[1].title, QString());
        QCOMPARE(db->continueRow(1).size(), 1);
        // The same item saved again replaces its row.
        db->saveWatchPosition(at("c1", "1", "2", "B", 130, 40));
        QCOMPARE(db->getWatchPosition(QStringLiteral("c1"), QStringLiteral("1"), QStringLiteral("2"))->position, 130.0);
        QCOMPARE(db->rememberedVoice(QStringLiteral("c1")), std::optional<QString>(QStringLiteral("B")));
        db->clearWatchPositions(QStringLiteral("c1"));
        QCOMPARE(db->continueRow().size(), 1);
        QCOMPARE(db->rememberedVoice(QStringLiteral("c1")), std::optional<QString>(QStringLiteral("B")));
        // The position of c2 was saved without a voice, so there is nothing to remember for it.
        QCOMPARE(db->rememberedVoice(QStringLiteral("c2")), std::nullopt);
    }

    void playlistWithData()
    {
        const QString path = nextPath();
        auto db = AppDatabase::openFile(path);
        db->upsertMovie(film(QStringLiteral("1")));
        db->markAsWatched(QStringLiteral("1"), std::pair{QStringLiteral("1"), QStringLiteral("2")});
        db->upsertMovie(film(QStringLiteral("2")));
        {
            RawConnection raw(path);
            // One row for an episode already watched, one for an episode that is not, and one for
            // a film without season and episode. Together they cover watchedPartId being set and
            // unset, and NULL columns coming back as nullopt.
            raw.exec(QStringLiteral("INSERT INTO PlaylistItem (movieId, url, season, episode, voice) VALUES "
                                    "('1', 'u1', '1', '2', 'v'), ('1', 'u2', '1', '3', NULL), "
                                    "('2', 'u3', NULL, NULL, NULL)"));
            // A playlist row whose film is not cached (written with keys off).
            raw.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
            raw.exec(QStringLiteral("INSERT INTO PlaylistItem (movieId, url) VALUES ('404', 'u4')"));
        }
        auto feed = db->watchPlaylistWithData();
        const auto rows = firstEmission(*feed);
        // Four rows are in the table, but the one for film 404 has no film to join with and is
        // left out. The plain playlist below lists all four.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].item.url, QStringLiteral("u1"));
        QCOMPARE(rows[0].item.voice, QStringLiteral("v"));
        QVERIFY(rows[0].watchedPartId.has_value());
        QCOMPARE(rows[0].movie.title, QStringLiteral("Фильм 1"));
        QVERIFY(!rows[1].watchedPartId);
        QCOMPARE(rows[2].movie.id, QStringLiteral("2"));
        QVERIFY(!rows[2].item.season);

        auto plain = db->watchPlaylist();
        QCOMPARE(firstEmission(*plain).size(), 4);
        // Safe to dereference because a row read from the table has its id; only a record not yet
        // stored lacks one.
        db->deletePlaylistById(*rows[0].item.id);
        RawConnection raw(path);
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM PlaylistItem")).toInt(), 3);
        db->clearPlaylist();
        QCOMPARE(raw.scalar(QStringLiteral("SELECT count(*) FROM PlaylistItem")).toInt(), 0);
    }

    void playlistChangesAroundUnlistedRows()
    {
        // Rows left out (no cached film) before and between listed ones, then one film changes.
        const QString path = nextPath();
        auto db = AppDatabase::openFile(path);
        for (const char *id : {"1", "2", "3"})
            db->upsertMovie(film(QString::fromLatin1(id)));
        RawConnection raw(path);
        raw.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        // The listed rows are the second, fourth and fifth of the table but have indexes 0, 1 and
        // 2 in the feed. Film 2 is thus row four and index 1, so code that confuses the two
        // positions would update the wrong element.
        raw.exec(QStringLiteral("INSERT INTO PlaylistItem (movieId, url) VALUES ('404', 'u0'), ('1', 'u1'), "
                                "('405', 'u2'), ('2', 'u3'), ('3', 'u4')"));
        auto feed = db->watchPlaylistWithData();
        QSignalSpy items(feed.get(), &DbFeed::itemsChanged);
        QCOMPARE(firstEmission(*feed).size(), 3);
        raw.exec(QStringLiteral("UPDATE MovieDto SET title = 'Другой' WHERE id = '2'"));
        // The first change is the initial list, the second comes when a later tick rereads the
        // tables. The update was made by another connection, so the feed can learn of it only by
        // querying again.
        QTRY_COMPARE_WITH_TIMEOUT(items.count(), 2, 10000);
        QSqlDatabase connection = QSqlDatabase::database(raw.name());
        QCOMPARE(feed->value(), AppDatabase::queryPlaylistWithData(connection));
        QCOMPARE(feed->value()[1].movie.title, QStringLiteral("Другой"));
        const QString wrong = itemsDifference(*feed);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void feedTicksUntilCancelled()
    {
        auto db = AppDatabase::openFile(nextPath());
        auto feed = db->watchNotifications();
        QSignalSpy spy(feed.get(), &DbFeed::updated);
        feed->start();
        QVERIFY(spy.wait(5000));
        db->insertNotification(NotificationDto{QStringLiteral("1"), QStringLiteral("A"), QString(), {}, {}});
        // The second read comes with the 2-second tick; wait for it, not a fixed time.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
        QCOMPARE(feed->value().size(), 1);
        feed->cancel();
        const int queriesAtCancel = feed->queryCount();
        // One query gave the empty list and one the list with the notification; cancelling must
        // not start another.
        QCOMPARE(queriesAtCancel, 2);
        QVERIFY(!feed->isActive());
        // A full interval later (another feed's own tick) nothing more has run.
        auto later = db->watchNotifications();
        later->start();
        // The second list of this feed comes a full interval after its first, and it was started
        // after the cancel. Had the cancelled feed kept its timer, it would have ticked by now.
        QTRY_COMPARE_WITH_TIMEOUT(later->emissionCount(), 2, 10000);
        QCOMPARE(feed->queryCount(), queriesAtCancel);
        QCOMPARE(spy.count(), 2);
    }

    void itemsChangeOnlyWithTheList_data()
    {
        // Each row holds one statement run behind the feed's back and whether items must change
        // because of it. What counts is the records as read, not the stored bytes: '[ ]' is still
        // an empty list and flag 2 is still true, while NULL and empty text are different values
        // to QML.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("itemsChange");
        QTest::addRow("nothing written") << QString() << false;
        QTest::addRow("values rewritten as they were") << QStringLiteral("UPDATE MovieDto SET title = title") << false;
        QTest::addRow("same list in other spacing")
            << QStringLiteral("UPDATE MovieDto SET actors = '[ ]' WHERE id = 'b'") << false;
        QTest::addRow("flag 2 for flag 1") << QStringLiteral("UPDATE MovieDto SET canceled = 2 WHERE id = 'a'") << false;
        QTest::addRow("NULL becomes empty text")
            << QStringLiteral("UPDATE MovieDto SET titleEnglish = '' WHERE id = 'b'") << true;
        QTest::addRow("a title changes") << QStringLiteral("UPDATE MovieDto SET title = 'Новое' WHERE id = 'c'") << true;
        QTest::addRow("an actor changes") << QStringLiteral(
            "UPDATE MovieDto SET actors = '[{\"id\":7,\"name\":\"Другой\",\"poster\":\"\"}]' "
            "WHERE id = 'a'") << true;
        // The list was c, b, a (30, 20, 10); with 99 film a comes first. The records b and c stay
        // the same, but their places change.
        QTest::addRow("the oldest moves to the top")
            << QStringLiteral("UPDATE MovieDto SET watchedTimestamp = 99 WHERE id = 'a'") << true;
        // Time 15 puts the new film between b (20) and a (10), so the list grows in the middle and
        // not at an end.
        QTest::addRow("a film is added") << QStringLiteral(
            "INSERT INTO MovieDto (id, title, watchedTimestamp) VALUES ('d', 'Д', 15)")
                                         << true;
        QTest::addRow("a film leaves the list")
            << QStringLiteral("UPDATE MovieDto SET watchedTimestamp = 0 WHERE id = 'b'") << true;
    }
    void itemsChangeOnlyWithTheList()
    {
        QFETCH(QString, statement);
        QFETCH(bool, itemsChange);
        const QString path = nextPath();
        auto db = AppDatabase::openFile(path);
        MovieDto a = film(QStringLiteral("a"), 10);
        a.canceled = true;
        a.actors = {CastBaseDto{5, QStringLiteral("Актёр"), QStringLiteral("p.jpg")}};
        MovieDto b = film(QStringLiteral("b"), 20);
        MovieDto c = film(QStringLiteral("c"), 30);
        c.titleEnglish = QStringLiteral("C");
        for (const MovieDto &m : {a, b, c})
            db->upsertMovie(m);
        auto feed = db->watchWatched();
        QSignalSpy items(feed.get(), itemsNotifySignal(*feed));
        QSignalSpy updated(feed.get(), &DbFeed::updated);
        feed->start();
        QVERIFY(updated.wait(10000));
        // The first list counts as one change, which is why 1 below means unchanged and 2 means
        // changed.
        QCOMPARE(items.count(), 1);
        const QVariantList firstItems = feed->items();

        RawConnection raw(path);
        if (!statement.isEmpty())
            QVERIFY(raw.exec(statement).lastError().type() == QSqlError::NoError);
        // The list of a query started after the write.
        const int queriesBefore = feed->queryCount();
        QTRY_VERIFY_WITH_TIMEOUT(feed->emissionCount() > queriesBefore, 10000);

        // The two signals differ in purpose: updated comes with each list read, itemsChanged only
        // when the list is different, which spares QML bindings needless work.
        QCOMPARE(updated.count(), feed->emissionCount());
        QCOMPARE(items.count(), itemsChange ? 2 : 1);
        if (!itemsChange)
            QCOMPARE(feed->items(), firstItems);
        // Whatever was kept from the last list, the feed holds what a fresh read gives.
        QSqlDatabase connection = QSqlDatabase::database(raw.name());
        QCOMPARE(feed->value(), AppDatabase::queryWatched(connection));
        const QString wrong = itemsDifference(*feed);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void itemsAreTheRecordsAsJson()
    {
        const QString path = nextPath();
        auto db = AppDatabase::openFile(path);
        MovieDto m = film(QStringLiteral("1"), 1700000000123);
        m.titleEnglish = QStringLiteral("Name \"quoted\"");
        // The id is 2^53 + 1, which a double cannot hold: passing through one would turn it into
        // 9007199254740992. The comparison therefore fails if a large id loses precision on the
        // way to items.
        m.actors = {CastBaseDto{9007199254740993, QStringLiteral("Актёр"), QString()}};
        m.sequels = {SequelDto{3, QStringLiteral("Сиквел"), QStringLiteral("драма"), QStringLiteral("7.0"), QString()}};
        m.seasons = {MovieSeason{QStringLiteral("1"), {}}};
        m.finished = true;
        db->upsertMovie(m);
        db->upsertMovie(film(QStringLiteral("2"), 5));
        db->markAsWatched(QStringLiteral("1"), std::pair{QStringLiteral("1"), QStringLiteral("2")});
        db->insertFavorite(
            FavoriteDto{QStringLiteral("1"), QStringLiteral("Т"), QString(), std::nullopt, QStringLiteral("p"), 2, 77});
        db->insertNotification(
            NotificationDto{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("g"), QStringLiteral("8"), {}});
        db->upsertHistory(HistoryDto{std::nullopt, QStringLiteral("матрица")});
        {
            // Playlist rows are inserted directly because AppDatabase offers no way to add them
            // here. Both films exist by now, so the foreign keys are satisfied.
            RawConnection raw(path);
            raw.exec(QStringLiteral("INSERT INTO PlaylistItem (movieId, url, season, episode, voice) VALUES "
                                    "('1', 'u1', '1', '2', 'v'), ('2', 'u2', NULL, NULL, NULL)"));
        }
        auto watched = db->watchWatched();
        auto parts = db->watchWatchedParts(QStringLiteral("1"));
        auto favorites = db->watchFavorites();
        auto notifications = db->watchNotifications();
        auto playlist = db->watchPlaylist();
        auto playlistWithData = db->watchPlaylistWithData();
        auto history = db->watchRecentHistory();
        // Plain pointers to the common base, so feeds of different record types can be started and
        // awaited in one loop. The variables above keep ownership.
        const QList<DbFeed *> feeds = {watched.get(),          parts.get(),  favorites.get(), notifications.get(), playlist.get(),
                                       playlistWithData.get(), history.get()};
        for (DbFeed *feed : feeds)
            feed->start();
        for (DbFeed *feed : feeds)
            QTRY_VERIFY_WITH_TIMEOUT(feed->emissionCount() > 0, 10000);
        // Guards against comparing empty lists, which would agree without testing any record.
        QCOMPARE(watched->value().size(), 2);
        QCOMPARE(playlistWithData->value().size(), 2);
        for (const QString &wrong :
             {itemsDifference(*watched), itemsDifference(*parts), itemsDifference(*favorites), itemsDifference(*notifications),
              itemsDifference(*playlist), itemsDifference(*playlistWithData), itemsDifference(*history)})
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void nothingArrivesOnceCancelled_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::addRow("cancelled") << false;
        QTest::addRow("destroyed") << true;
    }
    void nothingArrivesOnceCancelled()
    {
        QFETCH(bool, destroy);
        auto db = AppDatabase::openFile(nextPath());
        for (int i = 0; i < 50; ++i)
            db->upsertMovie(film(QString::number(i), 100 + i));
        auto feed = db->watchWatched();
        QSignalSpy updated(feed.get(), &DbFeed::updated);
        QSignalSpy items(feed.get(), &DbFeed::itemsChanged);
        // The query is on its way; its list cannot arrive before this thread returns to its event loop.
        feed->start();
        // The count rises within start() itself, before the event loop runs, so a query is known
        // to be under way when the feed is cancelled or destroyed.
        QCOMPARE(feed->queryCount(), 1);
        if (destroy)
            feed.reset();
        else
            feed->cancel();
        // The marker feed's query runs after the cancelled one, so when its list is here the
        // earlier query has finished and its result has had the chance to arrive.
        waitForEarlierQueries(*db);
        // The feed pointer is null by now, so none of the checks below may run. In this case the
        // test is that a result arriving for a destroyed feed does no harm.
        if (destroy)
            return;
        QCOMPARE(updated.count(), 0);
        QCOMPARE(items.count(), 0);
        QCOMPARE(feed->emissionCount(), 0);
        QVERIFY(feed->value().isEmpty());
        QVERIFY(feed->items().isEmpty());
        feed->start(); // a cancelled feed stays closed
        QCOMPARE(feed->queryCount(), 1);
    }

    void failingFeedQueryEmitsNothing()
    {
        // A file upgraded from version 4 whose favourites table never existed.
        const QString path = nextPath();
        {
            RawConnection raw(path);
            raw.exec(QStringLiteral("CREATE TABLE MovieDto (id TEXT PRIMARY KEY NOT NULL)"));
            // The favourites feed does not need this table, but waitForEarlierQueries() reads the
            // search history, and a file at version 4 is not given the older tables when upgraded.
            raw.exec(QStringLiteral("CREATE TABLE HistoryDto (id INTEGER PRIMARY KEY AUTOINCREMENT, query TEXT NOT NULL)"));
            raw.exec(QStringLiteral("PRAGMA user_version = 4"));
        }
        auto db = AppDatabase::openFile(path);
        auto feed = db->watchFavorites();
        QSignalSpy spy(feed.get(), &DbFeed::updated);
        feed->start();
        // A second query means that the first failure did not stop the ticking.
        QTRY_COMPARE_WITH_TIMEOUT(feed->queryCount(), 2, 10000);
        // The count rises when a query starts, so the second may still be running. Only after this
        // wait does a count of zero emissions say something about both.
        waitForEarlierQueries(*db);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(feed->emissionCount(), 0);
        QVERIFY(feed->isActive());
        // A direct write reports the missing table to its caller by throwing, while a feed, which
        // has no caller to throw to, stays silent and tries again at the next tick.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db->insertFavorite(FavoriteDto{}));
    }
};

// Creates a QCoreApplication without a display; the feeds and QSignalSpy::wait() need its event
// loop. The moc output is included after the class because Q_OBJECT is used in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestAppDatabase)
#include "test_app_database.moc"
