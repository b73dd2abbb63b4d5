// Writes to a database as fast as it can until it is killed, opening it as
// the application does. Usage: db_crash_writer <database file> <first number>
//
// Prints "writing" once the database is open, then after each cycle the
// cycle's number: everything that cycle wrote is committed by then.
// Cycle n writes film "f<n>" (upsert, then a viewing of episode 1/n),
// favourite "f<n>" (removed again when n is divisible by 3), notifications
// "n<n>-a" to "n<n>-c" in one batch and the search "запрос <n>", and
// deletes playlist row n.
#include "data/db/app_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

constexpr qint64 kGiveUpMs = 120000; // in case nobody kills it

MovieDto filmNumber(qint64 n)
{
    MovieDto m;
    m.id = QStringLiteral("f%1").arg(n);
    m.title = QStringLiteral("Фильм %1").arg(n);
    m.genres = QStringLiteral("драма");
    m.description = QString(QStringLiteral("Описание. ")).repeated(int(n % 50));
    m.actors = {CastBaseDto{n, QStringLiteral("Актёр %1").arg(n), QString()}};
    MoviePlayerUrls urls;
    urls.iframeUrl = QStringLiteral("https://127.0.0.3/embed/%1").arg(n);
    m.playerUrls = urls;
    return m;
}

void report(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const qint64 first = args.size() == 3 ? args[2].toLongLong(&ok) : 0;
    if (!ok) {
        std::fputs("usage: db_crash_writer <database file> <first number>\n", stderr);
        return 2;
    }
    try {
        auto db = AppDatabase::openFile(args[1]);
        report("writing");
        QElapsedTimer clock;
        clock.start();
        for (qint64 n = first; clock.elapsed() < kGiveUpMs; ++n) {
            const MovieDto film = filmNumber(n);
            db->upsertMovie(film);
            db->markAsWatched(film.id, std::pair{QStringLiteral("1"), QString::number(n)});
            db->insertFavorite(FavoriteDto{film.id, film.title, film.genres, std::nullopt, std::nullopt, 1, n});
            if (n % 3 == 0)
                db->removeFavoriteById(film.id);
            QList<NotificationDto> batch;
            for (const char *suffix : {"a", "b", "c"})
                batch.append(NotificationDto{QStringLiteral("n%1-").arg(n) + QLatin1String(suffix), film.title, film.genres,
                                             std::nullopt, std::nullopt});
            db->insertListNotification(batch);
            db->upsertHistory(HistoryDto{std::nullopt, QStringLiteral("запрос %1").arg(n)});
            db->deletePlaylistById(n);
            report(QByteArray::number(n));
        }
    } catch (const DatabaseError &e) {
        std::fprintf(stderr, "db_crash_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
