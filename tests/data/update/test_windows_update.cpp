// Installer download over a loopback HTTPS server, and the file checks.
#include "app/app_config.h"
#include "data/update/update_cancel_token.h"
#include "data/update/update_http_error.h"
#include "data/update/update_state_error.h"
#include "data/update/windows_update.h"
#include "loopback_https_server.h"
#include "run_sync.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <QTimer>

namespace {

const QString kBadHash = QStringLiteral("Сервер не передал SHA-256 установщика. Обновите ответ pcversion.");
const QString kOld = QStringLiteral("Обновление должно быть новее установленной версии");
const QString kHttps = QStringLiteral("Обновления должны загружаться по HTTPS");
const QString kNoLocation = QStringLiteral("Некорректное перенаправление обновления");
const QString kTooMany = QStringLiteral("Слишком много перенаправлений обновления");
const QString kDigest = QStringLiteral("Контрольная сумма обновления не совпадает. Повторите загрузку.");
const QString kNotMz = QStringLiteral("Получен неверный формат установщика Windows");

QString sha(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace

class TestWindowsUpdate : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    LoopbackHttpsServer m_server;
    QByteArray m_installer;

    QString updatesDir() const { return QDir::tempPath() + QStringLiteral("/VYX-updates"); }

    /// Installer files left anywhere under VYX-updates.
    QStringList leftFiles() const
    {
        QStringList out;
        QDirIterator it(updatesDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out.append(it.next());
        return out;
    }

    void wipeUpdates() { QDir(updatesDir()).removeRecursively(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // Downloads go below the system temporary folder: keep it throw-away.
        QDir().mkpath(m_tmp.filePath(QStringLiteral("sys-tmp")));
        qputenv("TMPDIR", m_tmp.filePath(QStringLiteral("sys-tmp")).toUtf8());
        QVERIFY(m_server.start(m_tmp.path()));
        AppConfig config;
        config.caCertificateFile = m_server.certificateFile();
        AppConfig::set(config);

        m_installer = QByteArrayLiteral("MZ") + QByteArray(300 * 1024, 'i');
        using R = LoopbackHttpsServer::Reply;
        m_server.route("/file", [this](const QByteArray &) { return R{200, {}, m_installer}; });
        m_server.route("/nolength", [this](const QByteArray &) { return R{200, {}, m_installer, false, false, true}; });
        m_server.route("/notmz", [](const QByteArray &) { return R{200, {}, "PK-not-an-exe"}; });
        m_server.route("/404", [](const QByteArray &) { return R{404, {}, "missing"}; });
        m_server.route("/hang", [](const QByteArray &) { return R{200, {}, {}, true, true}; });
        m_server.route("/noloc", [](const QByteArray &) { return R{302, {}, "moved"}; });
        m_server.route("/tohttp", [this](const QByteArray &) {
            return R{302, {{"Location", QStringLiteral("http://127.0.0.1:%1/file").arg(m_server.port()).toUtf8()}}, "moved"};
        });
        // /r/<n>/<status>: n redirects (relative locations), then the installer.
        m_server.route("/r/", [this](const QByteArray &path) {
            const QList<QByteArray> parts = path.split('/');
            const int n = parts.value(2).toInt();
            if (n == 0)
                return R{200, {}, m_installer};
            return R{parts.value(3).toInt(), {{"Location", "/r/" + QByteArray::number(n - 1) + '/' + parts.value(3)}}, "moved"};
        });
    }

    void init() { wipeUpdates(); m_server.resetCount(); }

    void downloads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("upperCaseDigest");
        QTest::addColumn<int>("requests");
        QTest::addRow("direct") << "/file" << false << 1;
        QTest::addRow("upper-case digest") << "/file" << true << 1;
        QTest::addRow("5 redirects (302) then 200") << "/r/5/302" << false << 6;
        QTest::addRow("redirect 301") << "/r/1/301" << false << 2;
        QTest::addRow("redirect 303") << "/r/1/303" << false << 2;
        QTest::addRow("redirect 307") << "/r/1/307" << false << 2;
        QTest::addRow("redirect 308") << "/r/1/308" << false << 2;
    }

    void downloads()
    {
        QFETCH(QString, path);
        QFETCH(bool, upperCaseDigest);
        QFETCH(int, requests);
        QList<double> progress;
        const QString digest = upperCaseDigest ? sha(m_installer).toUpper() : sha(m_installer);
        const QString file = runSync(WindowsUpdate::download(std::make_shared<UpdateCancelToken>(), digest,
                                                             [&](double p) { progress.append(p); }, m_server.url(path), 20504));
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("DAVEZ-Setup.exe"));
        QVERIFY(QFileInfo(file).absolutePath().startsWith(updatesDir() + QStringLiteral("/release-")));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), m_installer);
        QCOMPARE(m_server.requestCount(), requests);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
    }

    void withoutTotalProgressStaysZeroUntilTheEnd()
    {
        QList<double> progress;
        runSync(WindowsUpdate::download({}, sha(m_installer), [&](double p) { progress.append(p); },
                                        m_server.url(QStringLiteral("/nolength")), 20504));
        // Qt learns the total only when the body has ended.
        QVERIFY(progress.size() >= 2);
        for (double p : progress.first(progress.size() - 1))
            QCOMPARE(p, 0.0);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("requests");
        const QString good = sha(m_installer);
        QTest::addRow("63 digits") << "/file" << good.left(63) << 20504 << kBadHash << 0;
        QTest::addRow("no digest") << "/file" << QString() << 20504 << kBadHash << 0;
        QTest::addRow("not hex") << "/file" << QString(good).replace(0, 1, QLatin1Char('g')) << 20504 << kBadHash << 0;
        QTest::addRow("build 20503") << "/file" << good << 20503 << kOld << 0;
        QTest::addRow("no version") << "/file" << good << -1 << kOld << 0;
        QTest::addRow("http") << "http://127.0.0.1:1/file" << good << 20504 << kHttps << 0;
        QTest::addRow("user info") << "https://user:pw@127.0.0.1:1/file" << good << 20504 << kHttps << 0;
        QTest::addRow("no host") << "https:///file" << good << 20504 << kHttps << 0;
        QTest::addRow("https to http") << "/tohttp" << good << 20504 << kHttps << 1;
        QTest::addRow("6 redirects") << "/r/6/302" << good << 20504 << kTooMany << 6;
        QTest::addRow("redirect without location") << "/noloc" << good << 20504 << kNoLocation << 1;
        QTest::addRow("other digest") << "/file" << sha("other") << 20504 << kDigest << 1;
        QTest::addRow("right digest, not MZ") << "/notmz" << sha("PK-not-an-exe") << 20504 << kNotMz << 1;
    }

    void refusals()
    {
        QFETCH(QString, url);
        QFETCH(QString, digest);
        QFETCH(int, version);
        QFETCH(QString, expected);
        QFETCH(int, requests);
        const QString full = url.startsWith(QLatin1Char('/')) ? m_server.url(url) : url;
        try {
            runSync(WindowsUpdate::download({}, digest.isNull() ? std::nullopt : std::optional(digest), {}, full,
                                            version < 0 ? std::nullopt : std::optional(version)));
            QFAIL("download succeeded");
        } catch (const UpdateStateError &e) {
            QCOMPARE(e.message(), expected);
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Bad state: ") + expected);
        }
        QCOMPARE(m_server.requestCount(), requests);
        QCOMPARE(leftFiles(), QStringList());
    }

    void httpFailuresPassThrough()
    {
        try {
            runSync(WindowsUpdate::download({}, sha(m_installer), {}, m_server.url(QStringLiteral("/404")), 20504));
            QFAIL("download succeeded");
        } catch (const UpdateHttpError &e) {
            QCOMPARE(e.kind(), UpdateHttpError::Kind::BadResponse);
            QCOMPARE(e.status(), 404);
        }
        QCOMPARE(leftFiles(), QStringList());
    }

    void cancelStopsAndDeletes()
    {
        auto token = std::make_shared<UpdateCancelToken>();
        QTimer::singleShot(200, token.get(), [token] { token->cancel(QStringLiteral("dispose")); });
        try {
            runSync(WindowsUpdate::download(token, sha(m_installer), {}, m_server.url(QStringLiteral("/hang")), 20504));
            QFAIL("download succeeded");
        } catch (const UpdateHttpError &e) {
            QVERIFY(e.isCancel());
        }
        QCOMPARE(leftFiles(), QStringList());
        QVERIFY(QDir(updatesDir()).entryList({QStringLiteral("release-*")}, QDir::Dirs).size() == 1);
    }

    void verifyFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("expected");
        const QByteArray exe = "MZ rest of the installer";
        QTest::addRow("match, upper case") << exe << sha(exe).toUpper() << QString();
        QTest::addRow("mismatch") << exe << sha("x") << kDigest;
        QTest::addRow("one byte M") << QByteArray("M") << sha("M") << kNotMz;
        QTest::addRow("empty") << QByteArray() << sha({}) << kNotMz;
        QTest::addRow("ZM") << QByteArray("ZM") << sha("ZM") << kNotMz;
        QTest::addRow("bad digest") << exe << QStringLiteral("abc") << kBadHash;
        QTest::addRow("digest with white space") << exe << QStringLiteral(" ") + sha(exe) + QStringLiteral("\n") << QString();
    }

    // Only regular files are read: a FIFO or a device would never end.
    void verifyFileReadsOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("fifo") << m_tmp.filePath(QStringLiteral("fifo"));
        QTest::addRow("endless device") << QStringLiteral("/dev/zero");
        QTest::addRow("folder") << m_tmp.path();
    }
    void verifyFileReadsOnlyRegularFiles()
    {
        QFETCH(QString, path);
        if (path.endsWith(QLatin1String("fifo")) && !QFileInfo::exists(path))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QString got;
        try {
            runSync(WindowsUpdate::verifyFile(path, sha("x")));
        } catch (const std::exception &e) {
            got = QString::fromUtf8(e.what());
        }
        QVERIFY2(got.contains(QStringLiteral("not a regular file")), qPrintable(got));
    }

    void verifyFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, digest);
        QFETCH(QString, expected);
        const QString path = m_tmp.filePath(QStringLiteral("v.exe"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        QString got;
        try {
            runSync(WindowsUpdate::verifyFile(path, digest));
        } catch (const UpdateStateError &e) {
            got = e.message();
        }
        QCOMPARE(got, expected);
        QVERIFY(QFile::exists(path));  // verifying alone never deletes
    }
};

QTEST_GUILESS_MAIN(TestWindowsUpdate)
#include "test_windows_update.moc"
