// The playlist screen offscreen, by keyboard only, and the operation that
// stores a watch link in the playlist.
#include "navigation/route_table.h"
#include "screen_ui.h"
#include "ui/screens/playlist/playlist_view_model.h"

#include <QtQml/qqmlextensionplugin.h>

// Checks the playlist from two sides: the repository operation that stores a watch link, and the
// screen that lists the stored links. The database tests call the repository directly and count
// rows through a new feed. The screen tests first store films, links and watched marks, then load
// the interface, push the playlist route and send key presses. After each key they look at the
// focused item's name, the router's location or the stored rows. Focus has to land before the next
// key is sent, so many checks poll instead of comparing once.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_PlaylistPlugin)

class TestPlaylistScreen : public ScreenTestCase {
    Q_OBJECT
public:
    // The screen tests in this class call load() themselves, after their rows and settings are
    // stored, so the page opens on finished data.
    TestPlaylistScreen() : ScreenTestCase(false) { }

private:
    // The first field stays std::nullopt in every item built here. Film, link, season, episode and
    // voice are what tell the tests' entries apart.
    static PlaylistItem item(const QString &movieId, const QString &url, std::optional<QString> season,
                             std::optional<QString> episode, std::optional<QString> voice)
    {
        return PlaylistItem{std::nullopt, movieId, url, season, episode, voice};
    }

    // The playlist table as a fresh feed reads it.
    qsizetype playlistRows()
    {
        // A new feed for every call means the count can't come from a value kept since an earlier
        // step. The value is read only after the first emission.
        auto feed = env->repository->flowPlaylist();
        feed->start();
        // Waits up to five seconds. On a timeout the result is -1, which matches no expected
        // count, so the calling comparison fails instead of hanging.
        if (!QTest::qWaitFor([&] { return feed->emissionCount() > 0; }, 5000))
            return -1;
        return feed->value().size();
    }

private slots:
    void detailLine_data()
    {
        QTest::addColumn<QVariantList>("parts"); // season, episode, voice; invalid = none
        QTest::addColumn<QString>("line");
        // With no parts the line is empty, without a stray separator.
        QTest::addRow("nothing") << QVariantList{QVariant(), QVariant(), QVariant()} << "";
        QTest::addRow("voice only") << QVariantList{QVariant(), QVariant(), "Оригинал"} << "Оригинал";
        // The separator stands only between parts that exist: season "2" and episode "5" give two
        // pieces and one dot, and the missing voice adds nothing after them.
        QTest::addRow("season and episode") << QVariantList{"2", "5", QVariant()} << "С2 · Э5";
        QTest::addRow("all") << QVariantList{"2", "5", "LostFilm"} << "С2 · Э5 · LostFilm";
    }
    void detailLine()
    {
        QFETCH(QVariantList, parts);
        QFETCH(QString, line);
        // An invalid QVariant becomes std::nullopt, not an empty string, so detailLine() sees a
        // part that is absent rather than one that is blank.
        const auto part = [&](int i) { return parts[i].isValid() ? std::optional<QString>(parts[i].toString()) : std::nullopt; };
        // The film id "1" and the link "u" are fillers. Neither may show up in the line.
        QCOMPARE(PlaylistViewModel::detailLine(item(QStringLiteral("1"), QStringLiteral("u"), part(0), part(1), part(2))), line);
    }

    void addingAWatchLinkKeepsOneRowPerLink()
    {
        // The film must be cached before its link is added; the last check of this test shows the
        // exception thrown otherwise.
        env->cacheFilm(QStringLiteral("1151"));
        const PlaylistItem link = item(QStringLiteral("1151"), QStringLiteral("https://127.0.0.3/embed/movie/1"),
                                       QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Оригинал"));
        // The result tells whether a row was added: true for the first call, false for the
        // identical second one, which is refused quietly and not with an exception.
        QVERIFY(env->repository->addToPlaylist(link));
        QVERIFY(!env->repository->addToPlaylist(link));
        // Same film, link, season and episode, but no voice. That counts as a different entry, so
        // sameness covers more than the link's address.
        PlaylistItem otherVoice = link;
        otherVoice.voice = std::nullopt;
        QVERIFY(env->repository->addToPlaylist(otherVoice));
        // A missing voice has to match another missing voice here, or each repeat would add a row.
        // The four calls give true, false, true, false, hence two rows.
        QVERIFY(!env->repository->addToPlaylist(otherVoice));
        QCOMPARE(playlistRows(), 2);
        // A film that is not cached cannot be listed.
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            env->repository->addToPlaylist(
                item(QStringLiteral("1999"), QStringLiteral("https://127.0.0.3/x"), std::nullopt, std::nullopt, std::nullopt)));
    }

    void okPlaysAndTheInfoKeyOpensTheFilm()
    {
        const MovieDto film = env->cacheFilm(QStringLiteral("1151"));
        // The port, the query with its "&" and the fragment are there on purpose. The link travels
        // inside a route parameter, and these characters would split or cut it if they were not
        // escaped on the way.
        const QString url = QStringLiteral("https://127.0.0.3:8443/embed/movie/1?s=1&e=2#t");
        env->repository->addToPlaylist(item(film.id, url, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Оригинал")));
        // Marks the same season and episode as the playlist entry, which is what makes the row
        // report itself as watched further down.
        env->repository->markAsWatched(film.id, std::make_pair(QStringLiteral("1"), QStringLiteral("2")));
        QVERIFY(ui->load());
        env->router->push(QStringLiteral("/d"));
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("playlistRow"));
        QQuickItem *row = ui->focused();
        // The playlist item carries no title, so the row has to take it from the cached film.
        QCOMPARE(row->property("title").toString(), film.title);
        QCOMPARE(row->property("detail").toString(), QStringLiteral("С1 · Э2 · Оригинал"));
        QVERIFY(row->property("watched").toBool());

        ui->key(Qt::Key_Return);
        QCOMPARE(env->router->current().route, QStringLiteral("/u/:m"));
        // The parameter must come out identical to the stored link, fragment included.
        QCOMPARE(env->router->current().params.value(QStringLiteral("url")).toString(), url);
        env->router->back();
        // Going back must put the focus on the row again. Waiting for it matters, since the next
        // key goes to whatever has the focus.
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("playlistRow"));

        ui->key(Qt::Key_I);
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
        QCOMPARE(env->appViewModel->selectedMovie()->id, film.id);
        env->router->back();
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("playlistRow"));
        ui->key(Qt::Key_Menu);
        QCOMPARE(env->router->location(), QStringLiteral("/n"));
    }

    void removeAndClear()
    {
        const MovieDto a = env->cacheFilm(QStringLiteral("1151"));
        const MovieDto b = env->cacheFilm(QStringLiteral("1153"));
        env->repository->addToPlaylist(
            item(a.id, QStringLiteral("https://127.0.0.3/a"), std::nullopt, std::nullopt, std::nullopt));
        env->repository->addToPlaylist(
            item(b.id, QStringLiteral("https://127.0.0.3/b"), std::nullopt, std::nullopt, std::nullopt));
        // The third film gets two entries, episodes 5 and 6, so the list holds four rows for three
        // films.
        const MovieDto c = env->cacheFilm(QStringLiteral("1210"));
        env->repository->addToPlaylist(item(c.id, QStringLiteral("https://127.0.0.3/c"), QStringLiteral("2"), QStringLiteral("5"),
                                            QStringLiteral("LostFilm")));
        env->repository->addToPlaylist(item(c.id, QStringLiteral("https://127.0.0.3/d"), QStringLiteral("2"), QStringLiteral("6"),
                                            QStringLiteral("LostFilm")));
        // Only episode 5 is marked, so one row of this film is watched and the other is not.
        env->repository->markAsWatched(c.id, std::make_pair(QStringLiteral("2"), QStringLiteral("5")));
        // Stores an order before the page loads, so the check of this setting at the end has a
        // change to see.
        env->prefs->setPlaylistIdsInOrder(QStringLiteral("1|2|3|4"));
        QVERIFY(ui->load());
        env->router->push(QStringLiteral("/d"));
        QTRY_COMPARE(ui->findAll(QStringLiteral("playlistRow")).size(), 4);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("playlistRow"));
        ui->shot(QStringLiteral("playlist"));

        ui->key(Qt::Key_Right);
        QCOMPARE(ui->focusedName(), QStringLiteral("removeButton"));
        ui->key(Qt::Key_Return);
        // The question opens with the cancel button focused. Confirming takes a deliberate Right
        // before Return, so pressing Return twice does not reach the confirming button.
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("confirmCancel"));
        QVERIFY(ui->findText(QStringLiteral("Удалить этот элемент из плейлиста?")));
        ui->key(Qt::Key_Right);
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->findAll(QStringLiteral("playlistRow")).size(), 3);
        // The screen's rows and the stored rows are counted separately; a row that only vanished
        // from view would be caught here.
        QCOMPARE(playlistRows(), 3);
        // The next row's delete button takes the focus.
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("removeButton"));
        QVERIFY(ui->focused()->isVisible());

        QVERIFY(ui->moveTo(Qt::Key_Up, QStringLiteral("clearButton"), 5));
        ui->key(Qt::Key_Return);
        QTRY_COMPARE(ui->focusedName(), QStringLiteral("confirmCancel"));
        ui->key(Qt::Key_Right);
        ui->key(Qt::Key_Return);
        QTRY_VERIFY(ui->find(QStringLiteral("emptyText"))->isVisible());
        QCOMPARE(playlistRows(), 0);
        // Clearing has to reset the stored order along with the rows. The key itself stays in the
        // store: an absent one would read as std::nullopt and not match.
        QCOMPARE(env->prefs->store().value(QStringLiteral("playlistIdsInOrder")), std::optional<QJsonValue>(QString()));
    }
};

// Provides main() and runs the private slots in the order they are declared. The .moc include
// after it is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPlaylistScreen)
#include "test_playlist_screen.moc"
