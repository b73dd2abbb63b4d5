// The player screen's rules without a window: keys, page messages, full
// screen, the watched poll and download offers, through the same scripted
// page, window and timer that the command line uses.
#include "core/app_config.h"
#include "core/state_error.h"
#include "testing/manual_player_timer.h"
#include "ui/screens/player/player_controller.h"
#include "testing/player_session.h"
#include "testing/scripted_player_page.h"
#include "testing/scripted_player_window.h"
#include "player/window_fullscreen.h"
#include "ui/screens/player/window_key_filter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <memory>

namespace {

// The default address of a session. The isolation rows repeat its host, players.example, as a bare
// literal and the offers rows repeat the whole address as the referer, so a change here has to be
// made there too.
const QString kWatch = QStringLiteral("https://players.example/video.watch.php?conclusion=x");

QJsonObject json(const char *text)
{
    // Text that is not a JSON object gives an empty object instead of an error. A typo in an
    // expected literal therefore shows up as a comparison with {}.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A JSON text holding the value's JSON text.
QString quoted(const QString &text)
{
    // The text goes into a one-element array because QJsonDocument takes an object or an array at
    // the top, and the brackets are then cut off: a"b becomes ["a\"b"], then "a\"b". The compact
    // form matters, as the indented one would leave line breaks and spaces inside the cut.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Tests call this once per data row, so flags, the remembered film and the scripted window's calls
// start afresh each time. No film is selected here; offers() builds its own session for that.
std::unique_ptr<PlayerSession> session(const QString &url = kWatch)
{
    PlayerSession::Options options;
    options.url = url;
    options.saveFolder = QStringLiteral("/tmp/saved");
    return std::make_unique<PlayerSession>(options);
}

// Applies the events and returns the state after the last one.
QJsonObject run(PlayerSession &s, const QStringList &events)
{
    // Starting from the current state makes an empty list valid, which most rows of keys_data()
    // rely on. An exception from apply() ends the run, and the events after it are not applied.
    QJsonObject last = s.state();
    for (const QString &event : events)
        last = s.apply(event);
    return last;
}

// Sets just the three fields that the offers rows compare; the rest of the record keeps its
// defaults. A film without a poster is passed as nullopt, not as an empty text.
MovieDto film(const QString &id, const QString &title, const std::optional<QString> &poster)
{
    MovieDto movie;
    movie.id = id;
    movie.title = title;
    movie.poster = poster;
    return movie;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first; the test then runs once per row. A new case is usually just another addRow. QFETCH finds
// a column by its name and needs the exact type given to addColumn.
class TestPlayerController : public QObject {
    Q_OBJECT
private slots:
    // Keys in every state: what is taken, which commands reach the page, where full screen ends up.
    void keys_data()
    {
        // Values in a row follow the order of these addColumn calls. Bare literals such as "key
        // Left" fit a QString column because Qt Test turns them into QString, while the list
        // columns need an explicit QStringList.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<bool>("left");
        const QStringList none;
        const QString ad = QStringLiteral("message-json {\"vyx\":\"ad\",\"active\":true}");
        const QString controls = QStringLiteral("message-json {\"vyx\":\"controls\",\"active\":true}");
        const QString full = QStringLiteral("window fullscreen-entered");
        // The two closing values are full screen and then left, so false and false means the
        // window stays as it was and the screen stays open. The row's name, "left", is the arrow
        // key and has nothing to do with the column of that name.
        QTest::addRow("left") << kWatch << none << "key Left" << QStringList{"left"} << false << false;
        QTest::addRow("right") << kWatch << none << "key Right" << QStringList{"right"} << false << false;
        QTest::addRow("up") << kWatch << none << "key Up" << QStringList{"up"} << false << false;
        QTest::addRow("down") << kWatch << none << "key Down" << QStringList{"down"} << false << false;
        QTest::addRow("enter is ok") << kWatch << none << "key Enter" << QStringList{"ok"} << false << false;
        QTest::addRow("space is media") << kWatch << none << "key Space" << QStringList{"media"} << false << false;
        QTest::addRow("F enters full screen") << kWatch << none << "key F" << none << true << false;
        QTest::addRow("F11 enters full screen") << kWatch << none << "key F11" << none << true << false;
        QTest::addRow("F leaves full screen") << kWatch << QStringList{full} << "key F" << none << false << false;
        QTest::addRow("other keys are left alone") << kWatch << none << "key A" << none << false << false;
        QTest::addRow("repeats are left alone") << kWatch << none << "key Left repeat" << none << false << false;
        QTest::addRow("escape repeats are left alone") << kWatch << none << "key Escape repeat" << none << false << false;
        // An address of blanks counts as no video, just like the empty one in the next rows.
        // Without a video the arrows and F do nothing and Escape still leaves.
        QTest::addRow("no video: arrows") << "  " << none << "key Left" << none << false << false;
        QTest::addRow("no video: F") << QString() << none << "key F" << none << false << false;
        QTest::addRow("no video: escape leaves") << QString() << none << "key Escape" << none << false << true;
        // While an advertisement is active, arrows, Enter and F do nothing: no command goes to the
        // page and the window stays as it is. Escape alone keeps its effect, so the viewer can
        // still leave.
        QTest::addRow("advertisement: arrows") << kWatch << QStringList{ad} << "key Right" << none << false << false;
        QTest::addRow("advertisement: enter") << kWatch << QStringList{ad} << "key Enter" << none << false << false;
        QTest::addRow("advertisement: F") << kWatch << QStringList{ad} << "key F" << none << false << false;
        QTest::addRow("advertisement: escape leaves") << kWatch << QStringList{ad} << "key Escape" << none << false << true;
        // The block lasts only as long as the flag: after active true and then active false, the
        // same Left key sends its command again.
        QTest::addRow("advertisement over: arrows again")
            << kWatch << QStringList{ad, QStringLiteral("message-json {\"vyx\":\"ad\",\"active\":false}")} << "key Left"
            << QStringList{"left"} << false << false;
        // Both layers are up, and the controls come first: Escape sends "back" and full screen
        // stays on. The next row has no controls, so there the same key ends full screen and the
        // screen stays open.
        QTest::addRow("escape with controls: back to the page")
            << kWatch << QStringList{full, controls} << "key Escape" << QStringList{"back"} << true << false;
        QTest::addRow("escape in full screen stays") << kWatch << QStringList{full} << "key Escape" << none << false << false;
        QTest::addRow("back key is escape") << kWatch << none << "key Back" << none << false << true;
    }

    void keys()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, before);
        QFETCH(QString, key);
        QFETCH(QStringList, commands);
        QFETCH(bool, fullscreen);
        QFETCH(bool, left);
        auto s = session(url);
        // Brings the session into the row's starting state; the key under test is applied
        // afterwards on its own, so the state checked below is the one that follows the key.
        run(*s, before);
        const QJsonObject state = s->apply(key);
        QCOMPARE(state.value("commands").toVariant().toStringList(), commands);
        QCOMPARE(state.value("osFullscreen").toBool(), fullscreen);
        // The controller's flag and the window's own answer are checked separately because they
        // can differ, as escapeAsksTheWindow() shows.
        QCOMPARE(s->window().isFullScreen(), fullscreen);
        QCOMPARE(state.value("left").toBool(), left);
    }

    void keysTakenOrPassedOn_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ad");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("taken");
        // The last value is what handleKey() returns. True means the key was used and goes no
        // further; false leaves it to the rest of the application. keyFilterSeesKeysFirst() shows
        // the effect on a window.
        QTest::addRow("arrow") << kWatch << false << int(Qt::Key_Down) << false << true;
        // Qt::Key_Enter is the key on the numeric pad; the main one is Qt::Key_Return.
        QTest::addRow("numpad enter") << kWatch << false << int(Qt::Key_Enter) << false << true;
        QTest::addRow("remote select") << kWatch << false << int(Qt::Key_Select) << false << true;
        QTest::addRow("tab") << kWatch << false << int(Qt::Key_Tab) << false << false;
        // The same key as in the first row, but from auto-repeat. It is passed on, so holding a
        // key down does not send a stream of commands.
        QTest::addRow("repeat") << kWatch << false << int(Qt::Key_Down) << true << false;
        QTest::addRow("advertisement") << kWatch << true << int(Qt::Key_Space) << false << false;
        // Under an advertisement Escape is taken although Space in the row above is not, which
        // matches the keys rows where Escape alone still acts.
        QTest::addRow("advertisement escape") << kWatch << true << int(Qt::Key_Escape) << false << true;
        QTest::addRow("no video") << QString() << false << int(Qt::Key_F) << false << false;
    }

    // What the rest of the application (the focused web view, the buttons) still gets.
    void keysTakenOrPassedOn()
    {
        QFETCH(QString, url);
        QFETCH(bool, ad);
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(bool, taken);
        auto s = session(url);
        if (ad)
            s->apply(QStringLiteral("message-json {\"vyx\":\"ad\",\"active\":true}"));
        QCOMPARE(s->controller().handleKey(key, repeat), taken);
    }

    // Escape steps back one layer at a time: the page's controls, full screen, the screen.
    void escapeOrder()
    {
        auto s = session();
        // Puts both inner layers up before the first Escape. With full screen and controls active,
        // three presses are needed: the first sends "back", the second ends full screen, the third
        // leaves.
        run(*s, {QStringLiteral("key F"), QStringLiteral("message {\"vyx\":\"controls\",\"active\":true}")});
        QVERIFY(s->controller().controlsActive());

        QJsonObject state = s->apply(QStringLiteral("key Escape"));
        QCOMPARE(state.value("commands").toVariant().toStringList(), QStringList{"back"});
        QVERIFY(state.value("osFullscreen").toBool());
        // Plays the page's part: "back" is only a request, and the page reports with this message
        // that its controls are gone. The next Escape then finds full screen as the top layer.
        s->apply(QStringLiteral("message {\"vyx\":\"controls\",\"active\":false}"));

        // The F key above has already recorded an "on". Without clearing, the comparison below
        // would see "on" and "off" and could not show what this Escape alone asked for.
        s->window().calls.clear();
        state = s->apply(QStringLiteral("key Escape"));
        QVERIFY(!state.value("osFullscreen").toBool());
        QVERIFY(!state.value("left").toBool());
        QCOMPARE(s->window().calls, QStringList{"off"});
        // The page's own full screen is left as well.
        QCOMPARE(s->page().scripts(), QStringList{PlayerController::exitHtmlFullscreenScript()});

        state = s->apply(QStringLiteral("key Escape"));
        QVERIFY(state.value("left").toBool());
    }

    // The window reports full screen while this screen thinks otherwise: Escape still leaves it.
    void escapeAsksTheWindow()
    {
        auto s = session();
        // The window went full screen while nobody listened.
        s->controller().setWindowSeam(nullptr);
        s->window().setFullScreen(true);
        // Attaching a window does not copy its state: the window is in full screen and the
        // controller's flag is still false, as the next check shows. Escape must therefore ask the
        // window itself, or it would take the screen for windowed and leave it.
        s->controller().setWindowSeam(&s->window());
        QVERIFY(!s->controller().osFullscreen());
        // This Escape comes as a page message, not as a key, and steps through the same layers:
        // full screen ends and the screen stays open.
        const QJsonObject state = s->apply(QStringLiteral("message {\"vyx\":\"escape\"}"));
        QVERIFY(!s->window().isFullScreen());
        QVERIFY(!state.value("left").toBool());
        // A window manager that cannot answer counts as windowed.
        s->window().failing = true;
        // The expected warning must be announced before the call that logs it. Qt Test also fails
        // the test if the warning never comes, so this checks the log as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PlayerScreen exit FS: ")));
        QVERIFY(s->apply(QStringLiteral("key Escape")).value("left").toBool());
    }

    void decodeMessage_data()
    {
        QTest::addColumn<QJsonValue>("message");
        QTest::addColumn<bool>("understood");
        // Each quoted() around this text costs the decoder one more parse. The plain text needs
        // one, quoted(record) two and quoted(quoted(record)) three, which is the most it accepts;
        // the row with three quoted() calls would need a fourth and gives nothing.
        const QString record = QStringLiteral("{\"vyx\":\"escape\"}");
        QTest::addRow("record") << QJsonValue(json("{\"vyx\":\"escape\"}")) << true;
        QTest::addRow("text") << QJsonValue(record) << true;
        QTest::addRow("padded text") << QJsonValue(QStringLiteral("  \n") + record + QStringLiteral(" ")) << true;
        QTest::addRow("text in a text") << QJsonValue(quoted(record)) << true;
        QTest::addRow("third nesting") << QJsonValue(quoted(quoted(record))) << true;
        QTest::addRow("fourth nesting") << QJsonValue(quoted(quoted(quoted(record)))) << false;
        QTest::addRow("empty text") << QJsonValue(QStringLiteral("  ")) << false;
        QTest::addRow("broken JSON") << QJsonValue(QStringLiteral("{\"vyx\":")) << false;
        // Two objects in a row are not one JSON value, so the whole text is refused; the first
        // object is not picked out of it.
        QTest::addRow("two values") << QJsonValue(QStringLiteral("{\"vyx\":1},{\"vyx\":2}")) << false;
        // Only an object counts as a record. An array that holds a good record is refused, and so
        // are a number and null.
        QTest::addRow("array") << QJsonValue(QStringLiteral("[{\"vyx\":\"escape\"}]")) << false;
        QTest::addRow("number") << QJsonValue(7) << false;
        QTest::addRow("text of a number") << QJsonValue(QStringLiteral("7")) << false;
        QTest::addRow("null") << QJsonValue(QJsonValue::Null) << false;
    }

    void decodeMessage()
    {
        QFETCH(QJsonValue, message);
        QFETCH(bool, understood);
        const std::optional<QJsonObject> record = PlayerController::decodeMessage(message);
        QCOMPARE(record.has_value(), understood);
        // The comparison above ends the test on a mismatch, so record holds a value whenever this
        // branch runs. All the understood rows carry the same record, which is why one expected
        // value is enough.
        if (understood)
            QCOMPARE(*record, json("{\"vyx\":\"escape\"}"));
    }

    void messages_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<bool>("controls");
        QTest::addColumn<bool>("ad");
        QTest::addColumn<bool>("left");
        // Builds events that carry a ready JSON record. The last row uses the plain "message" word
        // instead, to show that a record posted as text has the same effect.
        const auto m = [](const char *text) { return QStringLiteral("message-json ") + QLatin1String(text); };
        QTest::addRow("controls on") << QStringList{m("{\"vyx\":\"controls\",\"active\":true}")} << false << true << false
                                     << false;
        // The flag is switched on first so that the row proves something: the text "true" is not
        // the boolean true, so the second message turns the controls off. A single message would
        // leave the flag false either way.
        QTest::addRow("controls with the text true")
            << QStringList{m("{\"vyx\":\"controls\",\"active\":true}"), m("{\"vyx\":\"controls\",\"active\":\"true\"}")} << false
            << false << false << false;
        QTest::addRow("ad on") << QStringList{m("{\"vyx\":\"ad\",\"active\":true}")} << false << false << true << false;
        // A missing "active" counts as false. As above, the advertisement is started first so that
        // the change can be seen.
        QTest::addRow("ad without active") << QStringList{m("{\"vyx\":\"ad\",\"active\":true}"), m("{\"vyx\":\"ad\"}")} << false
                                           << false << false << false;
        QTest::addRow("toggle on") << QStringList{m("{\"vyx\":\"toggleFullscreen\"}")} << true << false << false << false;
        QTest::addRow("toggle off") << QStringList{m("{\"vyx\":\"toggleFullscreen\"}"), m("{\"vyx\":\"toggleFullscreen\"}")}
                                    << false << false << false << false;
        // Unlike "active", the "value" of htmlFullscreen may be the boolean true or the text
        // "true". The next row shows that another text, "yes", counts as false and ends full
        // screen.
        QTest::addRow("html full screen text true")
            << QStringList{m("{\"vyx\":\"htmlFullscreen\",\"value\":\"true\"}")} << true << false << false << false;
        QTest::addRow("html full screen off")
            << QStringList{m("{\"vyx\":\"htmlFullscreen\",\"value\":true}"), m("{\"vyx\":\"htmlFullscreen\",\"value\":\"yes\"}")}
            << false << false << false << false;
        QTest::addRow("escape leaves") << QStringList{m("{\"vyx\":\"escape\"}")} << false << false << false << true;
        // Names the controller does not know, a record without a name and text that is not JSON
        // are dropped quietly. The state stays at its defaults and apply() does not throw.
        QTest::addRow("unknown and missing names")
            << QStringList{m("{\"vyx\":\"seek\",\"active\":true}"), m("{\"active\":true}"), QStringLiteral("message hello")}
            << false << false << false << false;
        QTest::addRow("posted as text") << QStringList{QStringLiteral("message {\"vyx\":\"controls\",\"active\":true}")} << false
                                        << true << false << false;
    }

    void messages()
    {
        QFETCH(QStringList, events);
        QFETCH(bool, fullscreen);
        QFETCH(bool, controls);
        QFETCH(bool, ad);
        QFETCH(bool, left);
        auto s = session();
        const QJsonObject state = run(*s, events);
        QCOMPARE(state.value("osFullscreen").toBool(), fullscreen);
        QCOMPARE(s->window().isFullScreen(), fullscreen);
        QCOMPARE(state.value("controlsActive").toBool(), controls);
        QCOMPARE(state.value("adActive").toBool(), ad);
        QCOMPARE(state.value("left").toBool(), left);
        // Messages change flags, the window or the screen, but in none of these rows does one send
        // a key command back to the page.
        QVERIFY(state.value("commands").toArray().isEmpty());
    }

    // Who may drive the bridge: (top-level page, frame origin, message) →
    // handled or ignored. The last event's "marked" and "left" tell.
    void bridgeIsolation_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("handled");
        // The host is read from the configuration, not written out, so these rows keep testing the
        // configured player host when that setting changes.
        const QString player = QStringLiteral("https://") + AppConfig::instance().playerPagesHost;
        const QString escape = QStringLiteral("{\"vyx\":\"escape\"}");
        // The two differ in the film. watched7 names film 7 with episode 3, while the polls below
        // say episode 2, so it tests that the film decides and not the episode. watched8 names
        // another film.
        const QString watched7 = QStringLiteral("{\"vyx\":\"watched\",\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"3\"}");
        const QString watched8 = QStringLiteral("{\"vyx\":\"watched\",\"collapse_id\":\"8\"}");
        auto from = [](const QString &origin, const QString &text) {
            return QStringLiteral("message-from ") + origin + ' ' + text;
        };
        const QString evil = QStringLiteral("https://evil.example");
        QTest::addRow("watch page's own message") << QStringList{QStringLiteral("message ") + escape} << true;
        QTest::addRow("frame on the player host") << QStringList{from(player, escape)} << true;
        // Only the host is compared, so a port such as 8443 on the player host makes no
        // difference.
        QTest::addRow("frame on the player host, port") << QStringList{from(player + QStringLiteral(":8443"), escape)} << true;
        QTest::addRow("frame on the watch host")
            << QStringList{from(QStringLiteral("https://players.example"), watched8)} << true;
        // A sub-domain counts because the match falls on a dot: cdn.players.example is accepted.
        // Below, badplayers.example merely ends in the same letters and
        // players.example.evil.example merely begins with them, and both are ignored.
        QTest::addRow("frame on a sub-domain")
            << QStringList{from(QStringLiteral("https://cdn.players.example"), escape)} << true;
        QTest::addRow("frame of another origin") << QStringList{from(evil, escape)} << false;
        QTest::addRow("watched from another origin") << QStringList{from(evil, watched8)} << false;
        QTest::addRow("look-alike host") << QStringList{from(QStringLiteral("https://players.example.evil.example"), escape)}
                                         << false;
        QTest::addRow("host ending alike") << QStringList{from(QStringLiteral("https://badplayers.example"), escape)} << false;
        // Browsers give the text null as the origin of a sandboxed frame. It names no host, so it
        // cannot match one.
        QTest::addRow("sandboxed frame") << QStringList{from(QStringLiteral("null"), escape)} << false;
        // The host would match, but the scheme is not a web one, so the host alone is not enough.
        QTest::addRow("not a web origin") << QStringList{from(QStringLiteral("file://players.example"), escape)} << false;
        // Here the relay key holds a plain text, while the poll rows below give it an array of
        // origins. Although the text names the watch host, the wrapped escape has no effect.
        QTest::addRow("relay envelope without origins")
            << QStringList{QStringLiteral("message-json {\"__vyxRelayedFrom\":\"https://players.example\",\"message\":") + escape
                           + '}'}
            << false;
        // The top-level page counts as well as the frame. Once it has moved elsewhere, neither its
        // own message nor, in the next row, one from a frame on the player host is acted on.
        QTest::addRow("top page moved to another site")
            << QStringList{QStringLiteral("navigate ") + evil + QStringLiteral("/page"), QStringLiteral("message ") + escape}
            << false;
        QTest::addRow("player frame under another site")
            << QStringList{QStringLiteral("navigate ") + evil + QStringLiteral("/page"), from(player, escape)} << false;
        QTest::addRow("top page on about:blank")
            << QStringList{QStringLiteral("navigate about:blank"), QStringLiteral("message ") + escape} << false;
        // The current address decides, not the history: after a visit to another site the watch
        // page is listened to again.
        QTest::addRow("back on the watch page")
            << QStringList{QStringLiteral("navigate ") + evil, QStringLiteral("navigate ") + kWatch,
                           QStringLiteral("message ") + escape}
            << true;
        QTest::addRow("top page moved to the player host")
            << QStringList{QStringLiteral("navigate ") + player + QStringLiteral("/embed/movie/1"), from(player, escape)} << true;
        QTest::addRow("watched for the film played")
            << QStringList{QStringLiteral("poll {\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"2\"}"),
                           from(player, watched7)}
            << true;
        // A poll answer can carry the origins of the frames it came through. With the player host
        // in the list it is marked; with a foreign origin, in the next row, it is not, even though
        // the top page is still the watch page.
        QTest::addRow("player data from the player's frame")
            << QStringList{QStringLiteral("poll {\"collapse_id\":\"7\",\"__vyxRelayedFrom\":[\"") + player
                           + QStringLiteral("\"]}")}
            << true;
        QTest::addRow("player data from another origin's frame")
            << QStringList{QStringLiteral("poll {\"collapse_id\":\"9\",\"__vyxRelayedFrom\":[\"") + evil + QStringLiteral("\"]}")}
            << false;
        QTest::addRow("player data of another site")
            << QStringList{QStringLiteral("navigate ") + evil, QStringLiteral("poll {\"collapse_id\":\"9\"}")} << false;
        // The poll has made film 7 the known one, so a message about film 8 is ignored. The
        // earlier row for the watch host accepts that same message because no film is known there
        // yet.
        QTest::addRow("watched for another film once it is known")
            << QStringList{QStringLiteral("poll {\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"2\"}"),
                           from(player, watched8)}
            << false;
    }

    void bridgeIsolation()
    {
        QFETCH(QStringList, events);
        QFETCH(bool, handled);
        auto s = session();
        const QJsonObject state = run(*s, events);
        // Two kinds of effect count as handled: escape shows in "left", while a poll or a watched
        // message shows in "marked", which is an object only when something was marked.
        const bool acted = state.value("left").toBool() || state.value("marked").isObject();
        QCOMPARE(acted, handled);
    }

    // Which polls and "watched" messages reach the repository, and with which pair.
    void watched_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("marks"); // "id season episode" or "id" without a pair
        const QString e12 = QStringLiteral("poll {\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"2\"}");
        const QString e13 = QStringLiteral("poll {\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"3\"}");
        // Film, season and episode together decide whether there is something new, so an answer
        // equal to the last one is not marked again.
        QTest::addRow("the same episode twice") << QStringList{e12, e12} << QStringList{"7 1 2"};
        QTest::addRow("another episode") << QStringList{e12, e12, e13} << QStringList{"7 1 2", "7 1 3"};
        // Only the last mark is remembered, not all earlier ones: 1-2, 1-3 and 1-2 again give
        // three marks.
        QTest::addRow("back to an earlier episode") << QStringList{e12, e13, e12} << QStringList{"7 1 2", "7 1 3", "7 1 2"};
        // The pair exists only when both halves do. The text "null" counts as missing, so episode
        // 2 is dropped along with the season and the film is marked alone; an empty episode in the
        // next row does the same.
        QTest::addRow("season null") << QStringList{QStringLiteral(
            "poll {\"collapse_id\":\"7\",\"season\":\"null\",\"episode\":\"2\"}")}
                                     << QStringList{"7"};
        QTest::addRow("empty episode") << QStringList{QStringLiteral(
            "poll {\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"\"}")}
                                       << QStringList{"7"};
        QTest::addRow("film without season") << QStringList{QStringLiteral("poll {\"collapseId\":\"9\"}")} << QStringList{"9"};
        // Numbers are accepted and written as whole numbers: 703453 gives "703453", without an
        // exponent or decimals.
        QTest::addRow("numbers") << QStringList{QStringLiteral("poll {\"collapse_id\":703453,\"season\":1,\"episode\":2}")}
                                 << QStringList{"703453 1 2"};
        // collapse_id is looked at first when both spellings are present. As the next row shows,
        // it gives way to collapseId when its value is null.
        QTest::addRow("collapse_id wins over collapseId")
            << QStringList{QStringLiteral("poll {\"collapse_id\":\"7\",\"collapseId\":\"8\"}")} << QStringList{"7"};
        QTest::addRow("null collapse_id falls back")
            << QStringList{QStringLiteral("poll {\"collapse_id\":null,\"collapseId\":\"8\"}")} << QStringList{"8"};
        QTest::addRow("quoted JSON text") << QStringList{QStringLiteral("poll ")
                                                         + quoted("{\"collapse_id\":\"7\",\"season\":\"2\",\"episode\":\"1\"}")}
                                          << QStringList{"7 2 1"};
        // The film's id is the one part that is required: with an empty id nothing is marked,
        // although season and episode are complete.
        QTest::addRow("no identity") << QStringList{QStringLiteral(
            "poll {\"collapse_id\":\"\",\"season\":\"1\",\"episode\":\"2\"}")}
                                     << QStringList();
        QTest::addRow("null, quoted null, no result") << QStringList{QStringLiteral("poll null"), QStringLiteral("poll \"null\""),
                                                                     QStringLiteral("poll-none"), QStringLiteral("poll   ")}
                                                      << QStringList();
        QTest::addRow("not a record") << QStringList{QStringLiteral("poll [1,2]")} << QStringList();
        // The message marks 7 1 2 first, so the poll with the same values adds nothing and only
        // episode 3 is new. With separate memories there would be three marks.
        QTest::addRow("message and poll share the memory") << QStringList{
            QStringLiteral("message-json {\"vyx\":\"watched\",\"collapse_id\":\"7\",\"season\":\"1\",\"episode\":\"2\"}"), e12,
            e13} << QStringList{"7 1 2", "7 1 3"};
    }

    void watched()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, marks);
        auto s = session();
        QStringList got;
        // Records each mark as one text so that a row can compare a simple list. An empty pair
        // leaves the id alone, which tells "7" apart from "7 1 2".
        s->controller().setWatchedMarker([&](const QString &id, const PlayerController::SeasonAndEpisode &pair) {
            got << (pair ? QStringList{id, pair->first, pair->second}.join(' ') : id);
        });
        run(*s, events);
        QCOMPARE(got, marks);
    }

    void watchedPollRunsEveryTwoSecondsWithAVideo()
    {
        auto s = session();
        QVERIFY(s->controller().watchedPollRunning());
        QCOMPARE(s->timer().interval(), 2000);
        // It ran once at once, when the browser became ready.
        QCOMPARE(s->page().scripts(), QStringList{PlayerController::pageDataScript()});
        const QJsonObject state = s->apply(QStringLiteral("poll {\"collapse_id\":\"5\"}"));
        // Season and episode are present with the value null. A JSON comparison treats a null key
        // and a missing key as different, so both must be written out here.
        QCOMPARE(state.value("marked").toObject(), json("{\"collapseId\":\"5\",\"season\":null,\"episode\":null}"));
        QCOMPARE(s->controller().title(), QStringLiteral("Плеер"));
    }

    void blankAddressHasNoVideo()
    {
        auto s = session(QStringLiteral(" \t"));
        QCOMPARE(s->controller().title(), QStringLiteral("Ссылка на видео не указана"));
        QVERIFY(!s->controller().watchedPollRunning());
        QVERIFY(s->page().scripts().isEmpty());
        // Even an answer that would mark film 5 in a session with a video is not used here, and
        // the check after it shows that no script is sent either.
        const QJsonObject state = s->apply(QStringLiteral("poll {\"collapse_id\":\"5\"}"));
        QVERIFY(state.value("marked").isNull());
        QVERIFY(s->page().scripts().isEmpty());
    }

    void brokenPollsAreLogged_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addRow("not JSON") << "poll {collapse_id: 7}";
        // The closing quote in this answer is escaped, so the outer text never ends and parsing
        // already fails there, before any record inside could be read.
        QTest::addRow("broken quoted text") << "poll \"{\\\"collapse_id\\\"";
    }

    void brokenPollsAreLogged()
    {
        QFETCH(QString, event);
        auto s = session();
        // Only the start of the line is matched, because the parser's wording follows it. The same
        // prefix is used when the poll's script itself fails, as in failingScriptsAreLogged().
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PlayerScreen watched poll: ")));
        QVERIFY(s->apply(event).value("marked").isNull());
        // The next good answer still counts.
        QVERIFY(s->apply(QStringLiteral("poll {\"collapse_id\":\"5\"}")).value("marked").isObject());
    }

    void failingScriptsAreLogged()
    {
        auto s = session();
        s->page().setFailure(QStringLiteral("page crashed"));
        // One failure is logged under two prefixes, depending on what was running: "script" for a
        // key's command and "watched poll" for the poll. Neither reaches the caller of apply() as
        // an exception.
        QTest::ignoreMessage(QtWarningMsg, "PlayerScreen script: page crashed");
        s->apply(QStringLiteral("key Left"));
        QTest::ignoreMessage(QtWarningMsg, "PlayerScreen watched poll: page crashed");
        s->apply(QStringLiteral("poll {}"));
    }

    void windowEvents()
    {
        auto s = session();
        // Here the window reports a change that the controller did not ask for, and the flag
        // follows the report in both directions.
        QVERIFY(s->apply(QStringLiteral("window fullscreen-entered")).value("osFullscreen").toBool());
        QVERIFY(!s->apply(QStringLiteral("window fullscreen-left")).value("osFullscreen").toBool());
        // Entering asks the window only when it is not yet in full screen.
        s->window().userChanges(true);
        s->window().calls.clear();
        s->controller().enterFullscreen();
        QVERIFY(s->window().calls.isEmpty());
        // The first look at the window takes its state over; a failure to ask changes nothing.
        PlayerController c;
        ScriptedPlayerWindow w;
        w.userChanges(true);
        c.setWindowSeam(&w);
        QVERIFY(!c.osFullscreen());
        // With the window unable to answer, syncFullscreenFlag() leaves the flag at false. Once
        // the window answers again, the same call takes over its true.
        w.failing = true;
        c.syncFullscreenFlag();
        QVERIFY(!c.osFullscreen());
        w.failing = false;
        c.syncFullscreenFlag();
        QVERIFY(c.osFullscreen());
        w.failing = true;
        // The window still cannot answer, so entering full screen on the browser's behalf ends in
        // a warning and no exception comes out of the call.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PlayerScreen enter FS: ")));
        c.htmlFullscreenChanged(true);
    }

    void htmlFullscreenFromTheBrowser()
    {
        auto s = session();
        // Nothing is in full screen yet, so the browser's "off" must not reach the window. The
        // final comparison would otherwise start with an extra "off".
        s->controller().htmlFullscreenChanged(false);
        QVERIFY(s->window().calls.isEmpty());
        s->controller().htmlFullscreenChanged(true);
        QVERIFY(s->controller().osFullscreen());
        s->controller().htmlFullscreenChanged(false);
        QVERIFY(!s->controller().osFullscreen());
        QCOMPARE(s->window().calls, (QStringList{"on", "off"}));
    }

    void goingAwayLeavesFullScreen()
    {
        // Declared outside the inner block so that it outlives the controller: leaving full screen
        // happens while the controller is destroyed, and the window must still exist then and for
        // the check that follows.
        ScriptedPlayerWindow w;
        {
            PlayerController c;
            c.setWindowSeam(&w);
            c.enterFullscreen();
            QVERIFY(w.isFullScreen());
        }
        QVERIFY(!w.isFullScreen());
    }

    void offers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("selected"); // id, title, poster; empty: none
        QTest::addColumn<QString>("event");
        QTest::addColumn<QJsonObject>("download");
        const QString offer = QStringLiteral("offer https://dl.example/f.mp4 Film.mp4");
        // Without a selected film the request still needs an identity, so it carries the id
        // "external", the general title and no poster.
        QTest::addRow("no film selected")
            << kWatch << QStringList() << offer
            << json("{\"movieId\":\"external\",\"title\":\"Загрузка\",\"poster\":null,"
                    "\"referer\":\"https://players.example/video.watch.php?conclusion=x\","
                    "\"fileName\":\"Film.mp4\",\"url\":\"https://dl.example/f.mp4\",\"cookies\":null}");
        // The address is padded with blanks and the expected referer has none, so it is trimmed
        // before use. The cookies are everything after the file name, including the space in "a=1;
        // b=2".
        QTest::addRow("selected film with cookies")
            << (QStringLiteral("  ") + kWatch + QStringLiteral(" "))
            << QStringList{"42", "Бриллиантовая рука", "https://img.example/42.jpg"} << offer + QStringLiteral(" a=1; b=2")
            << json("{\"movieId\":\"42\",\"title\":\"Бриллиантовая рука\",\"poster\":\"https://img.example/42.jpg\","
                    "\"referer\":\"https://players.example/video.watch.php?conclusion=x\","
                    "\"fileName\":\"Film.mp4\",\"url\":\"https://dl.example/f.mp4\",\"cookies\":\"a=1; b=2\"}");
        // The id is kept and only the missing parts are replaced: an empty title gives way to the
        // general one and the poster is null.
        QTest::addRow("film without a title")
            << kWatch << QStringList{"42", "", ""} << offer
            << json("{\"movieId\":\"42\",\"title\":\"Загрузка\",\"poster\":null,"
                    "\"referer\":\"https://players.example/video.watch.php?conclusion=x\","
                    "\"fileName\":\"Film.mp4\",\"url\":\"https://dl.example/f.mp4\",\"cookies\":null}");
        // With no address to name as referer, the configured offer root is used instead; offers()
        // sets it to the value expected here.
        QTest::addRow("no address: the offer endpoint refers")
            << QString() << QStringList() << offer
            << json("{\"movieId\":\"external\",\"title\":\"Загрузка\",\"poster\":null,\"referer\":\"https://offers.example/\","
                    "\"fileName\":\"Film.mp4\",\"url\":\"https://dl.example/f.mp4\",\"cookies\":null}");
    }

    void offers()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, selected);
        QFETCH(QString, event);
        QFETCH(QJsonObject, download);
        // Works on a copy and changes one setting, so the others keep their values, among them the
        // player host that bridgeIsolation_data() reads. It is set before the session is built, so
        // the session meets the new value from the start.
        AppConfig config = AppConfig::instance();
        config.downloadOfferRoot = QStringLiteral("https://offers.example/");
        AppConfig::set(config);
        PlayerSession::Options options;
        options.url = url;
        // A row gives either an empty list for no film or exactly three texts, since all three
        // positions are read. An empty third text becomes nullopt, the form for a film without a
        // poster.
        if (!selected.isEmpty())
            options.selectedFilm =
                film(selected[0], selected[1], selected[2].isEmpty() ? std::nullopt : std::optional<QString>(selected[2]));
        options.saveFolder = QStringLiteral("/tmp/saved");
        PlayerSession s(options);
        const QJsonObject state = s.apply(event);
        QCOMPARE(state.value("download").toObject(), download);
        QCOMPARE(state.value("snack").toString(), QStringLiteral("Скачивание началось — смотрите в «Загрузки»"));
        // Nothing else changes.
        QVERIFY(!state.value("left").toBool());
        QVERIFY(state.value("commands").toArray().isEmpty());
    }

    void offerOutcomes_data()
    {
        QTest::addColumn<int>("outcome"); // 0 entry, 1 dismissed, 2 refused, 3 other failure
        QTest::addColumn<QJsonValue>("snack");
        QTest::addColumn<QString>("log");
        QTest::addRow("started") << 0 << QJsonValue(QStringLiteral("Скачивание началось — смотрите в «Загрузки»")) << QString();
        // Dismissing the save dialog is the viewer's choice, not a failure: the starter returns no
        // entry, the snack is null and no warning is expected.
        QTest::addRow("save dialog dismissed") << 1 << QJsonValue() << QString();
        // StateError puts "Bad state: " before its text, and both the snack and the log show it
        // that way. The std::runtime_error in the next row appears with its bare text.
        QTest::addRow("blocked address") << 2
                                         << QJsonValue(
                                                QStringLiteral("Не удалось начать загрузку: Bad state: Адрес заблокирован"))
                                         << "PlayerScreen: download offer failed: Bad state: Адрес заблокирован";
        QTest::addRow("cannot start") << 3 << QJsonValue(QStringLiteral("Не удалось начать загрузку: disk full"))
                                      << "PlayerScreen: download offer failed: disk full";
    }

    void offerOutcomes()
    {
        QFETCH(int, outcome);
        QFETCH(QJsonValue, snack);
        QFETCH(QString, log);
        auto s = session();
        // Replaces the session's starter with one that plays the row's outcome. The co_return
        // makes the lambda a coroutine, so its exceptions are kept in the task and reach the
        // controller where it awaits the result, not where it calls the starter.
        s->controller().setDownloadStarter(
            [outcome](PlayerController::DownloadRequest) -> QCoro::Task<std::optional<DownloadEntry>> {
                if (outcome == 2)
                    throw StateError(QStringLiteral("Адрес заблокирован"));
                if (outcome == 3)
                    throw std::runtime_error("disk full");
                co_return outcome == 0 ? std::optional<DownloadEntry>(DownloadEntry{}) : std::nullopt;
            });
        if (!log.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(log));
        // No path through the starter above waits for anything, so the outcome is already in the
        // state that this apply() returns.
        QCOMPARE(s->apply(QStringLiteral("offer https://dl.example/f.mp4 f.mp4")).value("snack"), snack);
    }

    void offerWithoutAddressIsIgnored()
    {
        PlayerController c;
        int started = 0;
        c.setDownloadStarter([&](PlayerController::DownloadRequest) -> QCoro::Task<std::optional<DownloadEntry>> {
            ++started;
            co_return std::nullopt;
        });
        // Cookies and a file name are given and only the address is empty, which shows that the
        // address alone decides. The starter is never called, so the counter stays at 0.
        c.handleDownloadOffer(DesktopDownloadOffer{QString(), QStringLiteral("a=1"), QStringLiteral("video.mp4")});
        QCOMPARE(started, 0);
    }

    void sessionRefusesUnknownEvents_data()
    {
        // The session throws on lines it cannot read instead of skipping them. A misspelt event in
        // another test therefore fails at once and does not pass as an event without effect.
        QTest::addColumn<QString>("line");
        QTest::addRow("unknown word") << "jump 3";
        QTest::addRow("unknown key") << "key Hyper_Q";
        // After the key's name only the word "repeat" is used in the other tests; a different word
        // makes the whole line unknown, and the Left key is not pressed.
        QTest::addRow("key with junk") << "key Left twice";
        QTest::addRow("window event") << "window maximized";
        QTest::addRow("offer without file name") << "offer https://dl.example/f.mp4";
        // This form must hold a JSON object. The plain "message" form takes arbitrary text, such
        // as "hello" in messages_data(), and leaves the judgement to the controller.
        QTest::addRow("message-json not a record") << "message-json [1]";
        QTest::addRow("empty line") << "";
    }

    void sessionRefusesUnknownEvents()
    {
        QFETCH(QString, line);
        auto s = session();
        QVERIFY_THROWS_EXCEPTION(PlayerSession::UnknownEvent, s->apply(line));
    }

    // The real window: full screen through its visibility and back to how it was.
    void windowFullscreen_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::addRow("normal window") << false;
        QTest::addRow("maximized window") << true;
    }

    void windowFullscreen()
    {
        QFETCH(bool, maximized);
        QWindow window;
        window.resize(640, 400);
        if (maximized)
            window.showMaximized();
        else
            window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken once the window is exposed and compared at the end in place of a fixed value, so
        // the test asks for a return to whatever the platform really gave, normal or maximized.
        const QWindow::Visibility before = window.visibility();
        WindowFullscreen fs(&window);
        QStringList events;
        connect(&fs, &FullScreenWindow::fullScreenEntered, &fs, [&] { events << "entered"; });
        connect(&fs, &FullScreenWindow::fullScreenLeft, &fs, [&] { events << "left"; });
        QVERIFY(!fs.isFullScreen());
        fs.setFullScreen(true);
        // The window system may change the state later than the call, so the check is repeated
        // until it holds or its time runs out. The final return to the earlier state is awaited in
        // the same way.
        QTRY_COMPARE(window.visibility(), QWindow::FullScreen);
        QVERIFY(fs.isFullScreen());
        // Asking again while already in full screen must change nothing: the list at the end still
        // holds a single "entered" before "left".
        fs.setFullScreen(true);
        fs.setFullScreen(false);
        QTRY_COMPARE(window.visibility(), before);
        QCOMPARE(events, (QStringList{"entered", "left"}));
    }

    // Keys reach the handler before the window's items; what it takes goes no further.
    void keyFilterSeesKeysFirst()
    {
        QWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Stands for the items: a filter installed earlier runs after later ones.
        struct Items : QObject {
            QList<int> keys;
            bool eventFilter(QObject *, QEvent *e) override
            {
                // keyClick() sends a press and a release. Recording only presses keeps one entry
                // per key.
                if (e->type() == QEvent::KeyPress)
                    keys << static_cast<QKeyEvent *>(e)->key();
                return false;
            }
        } items;
        // Qt runs the most recently installed event filter first. This one must therefore be
        // installed before WindowKeyFilter, or it would see the keys ahead of it and could not
        // stand for the items.
        window.installEventFilter(&items);
        QList<int> seen;
        // Returning true takes the key and stops it there. Only Left without repeat is taken, so A
        // has to travel on to the items.
        WindowKeyFilter filter(&window, [&](int key, bool repeat) {
            seen << key;
            return key == Qt::Key_Left && !repeat;
        });
        QTest::keyClick(&window, Qt::Key_Left);
        QTest::keyClick(&window, Qt::Key_A);
        // Both keys reach the handler, once each, but only A reaches the items: Left stopped at
        // the filter. The handler's list also shows that releases are not reported to it.
        QCOMPARE(seen, (QList<int>{Qt::Key_Left, Qt::Key_A}));
        QCOMPARE(items.keys, QList<int>{Qt::Key_A});
    }
};

// Creates the Qt application that the real windows above need and runs the slots. The class is
// declared in a .cpp file, so its generated meta-object code has to be included below it.
QTEST_MAIN(TestPlayerController)
#include "test_player_controller.moc"
