// The update screen's controller against the demo service and a scripted
// HTTPS server, and the screen itself in the shell, driven by the keyboard.
#include "demo_service_process.h"
#include "scripted_http_server.h"
#include "test_certificates.h"
#include "qml_harness.h"

#include "core/app_config.h"
#include "core/cancel_token.h"
#include "data/update/update_platform.h"
#include "core/state_error.h"
#include "data/update/windows_update.h"
#include "navigation/app_router.h"
#include "navigation/route_table.h"
#include "ui/screens/update/update_view_model.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <nlohmann/json.hpp>

// Statically linked QML modules have to be imported by name. Otherwise the linker may leave their
// plugins out, and "import Vyx" in the shell would fail at run time.
Q_IMPORT_QML_PLUGIN(VyxPlugin)
Q_IMPORT_QML_PLUGIN(Vyx_Screens_UpdatePlugin)

namespace {

// The smallest window that can hold the application's shell. The router comes in as a property
// from openScreen, and the Binding passes the window's width to the theme, which the shell would
// otherwise have to get from the real main window.
const QByteArray kShell = "import QtQuick\nimport QtQuick.Controls\nimport Vyx\n"
                          "ApplicationWindow {\n    id: win\n    width: 1280; height: 800; visible: true\n"
                          "    property var router\n"
                          "    Binding { target: VYXTheme; property: \"windowWidth\"; value: win.width }\n"
                          "    AppShell {\n        anchors.fill: parent\n        router: win.router\n    }\n}\n";

// SHA-256 as lower-case hex, the form in which the tests hand digests to the updater.
QString sha(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// The three values an update offer consists of: where the package is, what it must hash to, and
// its version number.
struct Offer {
    QString url;
    QString sha256;
    int version = 0;
};

} // namespace

// Runs the update controller alone, with a local UpdateViewModel, or inside the real shell through
// openScreen. The demo service supplies a genuine offer and package, while the scripted server
// plays the awkward cases by path: no length, no answer, a first failure. Both servers and the
// configuration are set up once in initTestCase; router, engine and window are built per test and
// dropped in cleanup.
class TestUpdateScreen : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_tmp;
    DemoServiceProcess m_demo;
    TestCertificates m_certs;
    ScriptedHttpServer m_server;
    Offer m_offer; // what the demo service announces to a Linux client
    // Starts with the platform's installer signature, so the scripted body looks like a package,
    // and is large enough to be sent in parts.
    QByteArray m_installer = UpdatePlatform::installerMagic() + QByteArray(64 * 1024, 'i');
    // Counted by the server's handler. A test that uses /flaky sets it to 0 first, since the
    // failure is tied to the first request.
    int m_flakyRequests = 0;

    // The declaration order matters: members are destroyed in reverse, so the window goes before
    // the engine it runs on and the router it points to.
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QmlHarness> h;

    // Worked out on each call because tempPath follows TMPDIR, which initTestCase redirects.
    QString updatesDir() const { return QDir::tempPath() + QStringLiteral("/VYX-updates"); }
    // Looks through subfolders as well but lists files alone, so a folder left empty does not
    // count.
    QStringList leftFiles() const
    {
        QStringList out;
        QDirIterator it(updatesDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }
    // Gives an empty string for an item that is missing or hidden, so comparing with QString()
    // means that nothing is shown to the user.
    QString text(const char *name) const
    {
        QQuickItem *item = h->find(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    // To be called after openScreen has succeeded: the screen is looked up and used without a null
    // check.
    UpdateViewModel *screenModel() const
    {
        return qobject_cast<UpdateViewModel *>(h->find("UpdateScreen")->property("viewModel").value<QObject *>());
    }
    bool openScreen(const QString &url, const QString &digest, int version)
    {
        m_router = std::make_unique<AppRouter>(nullptr);
        // Escape needs a route to return to, so the update screen is pushed on top of one instead
        // of being the first.
        m_router->go(QStringLiteral("/j")); // below the update screen: a route with no screen in this test
        // The address is encoded because characters such as & or ? inside it would otherwise be
        // read as part of the route's own query. The digest is plain hex and the version a number,
        // so they go in as they are.
        m_router->push(QStringLiteral("/b?url=") + RouteTable::encodeQueryComponent(url) + QStringLiteral("&version=")
                       + QString::number(version) + QStringLiteral("&sha256=") + digest);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        h = std::make_unique<QmlHarness>(*m_engine);
        // True once the screen exists in the window. It is created some time after loading, hence
        // the wait of up to five seconds.
        return h->load(kShell, {{"router", QVariant::fromValue<QObject *>(m_router.get())}})
            && QTest::qWaitFor([&] { return h->find("UpdateScreen") != nullptr; }, 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // The temporary folder is redirected before the servers start and before any download, so
        // packages land under m_tmp and vanish with it. The folder has to exist first, as setting
        // TMPDIR does not create it.
        QDir().mkpath(m_tmp.filePath(QStringLiteral("sys-tmp")));
        qputenv("TMPDIR", m_tmp.filePath(QStringLiteral("sys-tmp")).toUtf8());
        QString error;
        QVERIFY2(m_demo.start(QStringLiteral("newer"), &error), qPrintable(error));
        // The scripted server speaks TLS because the updater refuses plain HTTP, as the "http" row
        // below shows.
        m_server.useTls(m_certs);
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        const QString serverCa = m_tmp.filePath(QStringLiteral("server-ca.pem"));
        QVERIFY(m_certs.writeCaFile(serverCa));
        // Both servers' authorities, in one file.
        AppConfig config = AppConfig::load(m_demo.configFile());
        QFile ca(m_tmp.filePath(QStringLiteral("both-ca.pem")));
        QVERIFY(ca.open(QIODevice::WriteOnly));
        for (const QString &file : {m_demo.caFile(), serverCa}) {
            QFile part(file);
            QVERIFY(part.open(QIODevice::ReadOnly));
            // The line break keeps the two certificates apart. If a file did not end in one, its
            // END line would run into the next BEGIN line and the joined file could not be parsed.
            ca.write(part.readAll() + '\n');
        }
        // Closed before its name goes into the configuration, so that buffered data is on disk
        // when the file is read.
        ca.close();
        config.caCertificateFile = ca.fileName();
        AppConfig::set(config);

        // What the demo service announces to a Linux client.
        QNetworkAccessManager nam;
        // Asks the demo service directly, with the test's own network manager. This one does not
        // use the application's configuration, so certificates, token and platform are set by
        // hand.
        QNetworkRequest request(QUrl(m_demo.url(config.catalogueHost, QStringLiteral("/api-vyx/pcversion/"))));
        request.setSslConfiguration(m_demo.sslConfiguration());
        request.setRawHeader("Authorization", "Bearer " + config.apiToken.toUtf8());
        request.setRawHeader("Platform", "linux");
        QNetworkReply *reply = nam.get(request);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
        const auto json = nlohmann::json::parse(reply->readAll().toStdString());
        // at() throws when a field is absent, so an incomplete offer ends the test here and not
        // later with an empty address.
        m_offer = {QString::fromStdString(json.at("url").get<std::string>()),
                   QString::fromStdString(json.at("sha256").get<std::string>()), json.at("version").get<int>()};
        reply->deleteLater();

        // Every answer closes its connection.
        const auto answer = [](int status, const QByteArray &body) {
            ScriptedResponse r = ScriptedResponse::text(body, "application/octet-stream", status);
            r.closeAfter = true;
            return r;
        };
        // "answer" is captured by value because the handler is called long after this function has
        // returned.
        m_server.setHandler([this, answer](const RecordedRequest &request) {
            if (request.path.startsWith(QLatin1String("/nolength"))) {
                // No length, and the body in two parts 200 ms apart.
                ScriptedResponse r = answer(200, m_installer);
                // Without a length the client cannot work out what share has arrived, which is the
                // case noTotalKeepsTheBarMoving needs.
                r.sendLength = false;
                r.chunkDelayMs = 200;
                // Rounded up so that an odd size still makes two parts: 65541 bytes go out as
                // 32771 and 32770. Rounding down would leave a third part of one byte.
                r.chunkSize = (m_installer.size() + 1) / 2;
                return r;
            }
            // Never answers, which holds an attempt in the downloading stage for as long as a test
            // needs to cancel it.
            if (request.path.startsWith(QLatin1String("/hang")))
                return ScriptedResponse::stall();
            if (request.path.startsWith(QLatin1String("/flaky")))
                return ++m_flakyRequests == 1 ? answer(503, "busy") : answer(200, m_installer);
            return answer(404, "no route");
        });
    }

    void cleanup()
    {
        // Runs after each test, failed ones included. The window goes first because its items use
        // the engine and the router.
        h.reset();
        m_engine.reset();
        m_router.reset();
    }

    // The screen's own address test, then the updater's refusals, shown as text.
    void refusedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        // Rows one and two fail the address test and quote the address, trimmed, which is why
        // three spaces appear as "". The third is a well-formed address that the updater itself
        // turns down. The fourth passes both and fails on connecting, since nothing is expected to
        // listen on port 1.
        QTest::addRow("ftp") << "ftp://127.0.0.1/DAVEZ-Setup.exe"
                             << "Некорректный URL обновления: \"ftp://127.0.0.1/DAVEZ-Setup.exe\"";
        QTest::addRow("blank") << "   "
                               << "Некорректный URL обновления: \"\"";
        QTest::addRow("http") << "http://127.0.0.1:1/DAVEZ-Setup.exe"
                              << "Bad state: Обновления должны загружаться по HTTPS";
        // The HTTP client's own failures read in Russian.
        QTest::addRow("nobody listens") << "https://127.0.0.1:1/DAVEZ-Setup.exe"
                                        << "Не удалось подключиться к серверу обновлений";
    }
    void refusedAddresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        m_server.clearRequests();
        UpdateViewModel vm;
        vm.setUrl(url);
        // Version and digest are valid ones from the real offer, so the address is the one thing
        // that can make the download fail.
        vm.setVersion(m_offer.version);
        vm.setSha256(m_offer.sha256);
        vm.download();
        QTRY_COMPARE(vm.stageName(), QStringLiteral("failed"));
        QCOMPARE(vm.errorText(), error);
        QCOMPARE(vm.filePath(), QString());
        QCOMPARE(m_server.requests().size(), 0);
    }

    // The demo's Linux package: downloaded, verified, and "Установить" hands
    // it to the installer, after which the application ends with code 0.
    void downloadsAndInstalls()
    {
        QVERIFY(openScreen(m_offer.url, m_offer.sha256, m_offer.version));
        QCOMPARE(text("stageTitle"), QStringLiteral("Загрузка обновления…"));
        QTRY_COMPARE_WITH_TIMEOUT(text("stageTitle"), QStringLiteral("Обновление загружено!"), 30000);
        UpdateViewModel *vm = screenModel();
        QCOMPARE(vm->progress(), 1.0);
        QFile file(vm->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file on disk begins like an installer, so the package itself was saved and not, say,
        // an error page.
        QVERIFY(file.read(4) == UpdatePlatform::installerMagic().left(4));
        // Return goes to whatever has the focus, so the test waits until the button has it before
        // pressing the key.
        QTRY_COMPARE(h->focused()->objectName(), QStringLiteral("installButton"));

        QString installed;
        std::optional<QString> digest;
        int exitCode = -1;
        // Replaces the real installation and records what it was given. It finishes at once, and
        // the controller then goes on to the exit hook, which is replaced too so that the test
        // process keeps running.
        vm->setInstaller([&](QString path, std::optional<QString> sha256) -> QCoro::Task<void> {
            installed = path;
            digest = sha256;
            co_return;
        });
        vm->setExit([&](int code) { exitCode = code; });
        h->key(Qt::Key_Return);
        QTRY_COMPARE(exitCode, 0);
        QCOMPARE(installed, vm->filePath());
        // The digest is passed on to the installer as well, not used up by the check after the
        // download.
        QCOMPARE(digest, std::optional<QString>(m_offer.sha256));
        QCOMPARE(text("stageTitle"), QStringLiteral("Установка обновления…"));
        QVERIFY(h->find("updateProgress")->property("indeterminate").toBool());
    }

    // Without a total size the bar keeps moving until the download ends.
    void noTotalKeepsTheBarMoving()
    {
        QVERIFY(openScreen(m_server.url(QStringLiteral("/nolength")), sha(m_installer), 20504));
        UpdateViewModel *vm = screenModel();
        QQuickItem *bar = h->find("updateProgress");
        QList<double> seen;
        QList<bool> moving;
        // Progress and the bar's state are recorded in the same moment, because a later look at
        // the bar could not show what it did during the transfer.
        connect(vm, &UpdateViewModel::progressChanged, this, [&] {
            seen << vm->progress();
            moving << bar->property("indeterminate").toBool();
        });
        QVERIFY(bar->isVisible());
        QVERIFY(bar->property("indeterminate").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(vm->stageName(), QStringLiteral("ready"), 20000);
        // The transfer's very last report, once the body has ended, may be the whole.
        QVERIFY(seen.size() >= 2);
        // Stops before the last report: of three, the first two must be 0 with the bar still
        // moving, and the third may be 1.
        for (qsizetype i = 0; i + 1 < seen.size(); ++i) {
            QCOMPARE(seen.at(i), 0.0);
            QVERIFY(moving.at(i));
        }
    }

    // A failure offers "Заново", which starts a fresh attempt from 0.
    void retryAfterFailure()
    {
        m_flakyRequests = 0;
        QVERIFY(openScreen(m_server.url(QStringLiteral("/flaky")), sha(m_installer), 20504));
        QTRY_COMPARE_WITH_TIMEOUT(text("stageTitle"), QStringLiteral("Ошибка!"), 20000);
        QCOMPARE(text("errorText"), QStringLiteral("Сервер обновлений ответил ошибкой 503"));
        QTRY_COMPARE(h->focused()->objectName(), QStringLiteral("retryButton"));
        h->key(Qt::Key_Return);
        // Checked without waiting: the key press itself must reset the progress and clear the
        // error, before the new attempt has received anything.
        QCOMPARE(screenModel()->progress(), 0.0);
        QCOMPARE(text("errorText"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(text("stageTitle"), QStringLiteral("Обновление загружено!"), 20000);
        // One request per attempt. The updater did not repeat the failed one by itself, which
        // would have hidden the error.
        QCOMPARE(m_flakyRequests, 2);
    }

    // "Заново" during an attempt cancels it with "retry"; a failed install
    // shows its refusal and "Заново" downloads again.
    void retryCancelsTheRunningAttempt()
    {
        UpdateViewModel vm;
        QList<std::shared_ptr<CancelToken>> tokens;
        // Passes everything on to the real downloader and just keeps the token. The shared pointer
        // lets the first attempt's token be examined after that attempt is over.
        vm.setDownloader([&](std::shared_ptr<CancelToken> token, std::optional<QString> sha256,
                             UpdateViewModel::Progress progress, QString url, std::optional<int> version,
                             std::optional<QString> signature) {
            tokens << token;
            return WindowsUpdate::download(token, sha256, progress, url, version, signature);
        });
        vm.setUrl(m_server.url(QStringLiteral("/hang")));
        vm.setVersion(20504);
        vm.setSha256(sha(m_installer));
        vm.download();
        // The first attempt hangs on its address, so it is certainly still running when the second
        // one starts with a new address.
        vm.setUrl(m_server.url(QStringLiteral("/nolength")));
        vm.download();
        QCOMPARE(tokens.size(), 2);
        QVERIFY(tokens[0]->isCanceled());
        QCOMPARE(tokens[0]->reason(), QStringLiteral("retry"));
        // Reaching "ready" also shows that the end of the cancelled attempt did not mark the new
        // one as failed.
        QTRY_COMPARE_WITH_TIMEOUT(vm.stageName(), QStringLiteral("ready"), 20000);

        int exits = 0;
        vm.setInstaller([](QString, std::optional<QString>) -> QCoro::Task<void> {
            // The co_return after the throw is never reached but makes the lambda a coroutine. The
            // error is therefore stored in the task and surfaces when the controller awaits it, as
            // with a real installer.
            throw StateError(QStringLiteral("После распаковки не найден vyx.exe"));
            co_return;
        });
        vm.setExit([&](int) { ++exits; });
        vm.install();
        QTRY_COMPARE(vm.stageName(), QStringLiteral("failed"));
        QCOMPARE(vm.errorText(), QStringLiteral("Bad state: После распаковки не найден vyx.exe"));
        // A failed installation must not end the application, or the user would never see the
        // reason.
        QCOMPARE(exits, 0);
        vm.download();
        QCOMPARE(vm.stageName(), QStringLiteral("downloading"));
        QTRY_COMPARE_WITH_TIMEOUT(vm.stageName(), QStringLiteral("ready"), 20000);
    }

    // Leaving the screen mid-download stops it ("dispose") and leaves no file.
    void leavingStopsTheDownload()
    {
        // Earlier tests leave their finished packages here. They would spoil both the count of one
        // folder and the final check for no files.
        QDir(updatesDir()).removeRecursively();
        QVERIFY(openScreen(m_server.url(QStringLiteral("/hang")), sha(m_installer), 20504));
        // The attempt's own folder shows that the download has really begun, so Escape interrupts
        // something.
        QTRY_VERIFY(QDir(updatesDir()).entryList({QStringLiteral("release-*")}, QDir::Dirs).size() == 1);
        QCOMPARE(screenModel()->stageName(), QStringLiteral("downloading"));
        h->key(Qt::Key_Escape);
        QTRY_COMPARE(m_router->location(), QStringLiteral("/j"));
        QTRY_VERIFY(h->find("UpdateScreen") == nullptr);
        // Gives the cancelled attempt time to clean up after the screen is gone. There is no model
        // left to wait on, so a fixed pause is used.
        QTest::qWait(300);
        QCOMPARE(leftFiles(), QStringList());
    }
};

// A real window is loaded here, so this test needs a GUI application object, unlike one that
// drives controllers alone.
QTEST_MAIN(TestUpdateScreen)
#include "test_update_screen.moc"
