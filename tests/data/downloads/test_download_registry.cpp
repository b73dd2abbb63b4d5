// The registry file under hostile conditions: files of the wrong shape,
// leftovers of cut writes, a second process, secrets in addresses.
#include "data/downloads/download_registry.h"
#include "data/downloads/movie_download_manager.h"
#include "core/state_error.h"

#include <await_task.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

DownloadEntry entry(const QString &id, const QString &url, const std::optional<QString> &referer = std::nullopt)
{
    DownloadEntry e;
    e.id = id;
    e.url = url;
    e.savePath = QStringLiteral("/nowhere/") + id;
    e.referer = referer;
    e.status = DownloadStatus::completed;
    return e;
}

} // namespace

class TestDownloadRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { DownloadRegistry::lockWaitMs = 300; }

    // Valid JSON that is not a list of objects loses entries on reading: the
    // original is kept aside before the next write replaces it.
    void wrongShapeIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("keptAside");
        QTest::addRow("object") << QByteArray("{\"id\":\"a\"}") << 0 << true;
        QTest::addRow("string") << QByteArray("\"downloads\"") << 0 << true;
        QTest::addRow("mixed list") << QByteArray("[1,\"x\",{\"id\":\"a\"}]") << 1 << true;
        QTest::addRow("list of objects") << QByteArray("[{\"id\":\"a\"}]") << 1 << false;
        QTest::addRow("empty list") << QByteArray("[]") << 0 << false;
    }
    void wrongShapeIsKeptAside()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, entries);
        QFETCH(bool, keptAside);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("downloads.json"));
        writeFile(path, text);
        MovieDownloadManager m([] { return RequestRules(); });
        m.setRegistryFile(path);
        if (keptAside)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^MovieDownloadManager load: ")));
        QCoro::waitFor(m.ensureLoaded());
        QCOMPARE(m.entries().size(), entries);
        const QString copy = m.takeDamagedCopy();
        QCOMPARE(!copy.isEmpty(), keptAside);
        if (keptAside)
            QCOMPARE(readFile(copy), text);
    }

    // Temporary files of writes that a killed process cut short go at load;
    // other files beside the registry stay.
    void staleTemporariesAreRemoved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("downloads.json"));
        writeFile(path, "[]");
        const QStringList stale{QStringLiteral("downloads.json.Ab12Cd"), QStringLiteral("downloads.json.zz99ZZ")};
        const QStringList kept{QStringLiteral("downloads.json.unreadable"), QStringLiteral("downloads.json.old.txt"),
                               QStringLiteral("other.json.Ab12Cd")};
        for (const QString &name : stale + kept)
            writeFile(dir.filePath(name), "x");
        MovieDownloadManager m([] { return RequestRules(); });
        m.setRegistryFile(path);
        QCoro::waitFor(m.ensureLoaded());
        for (const QString &name : stale)
            QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    }

    // A second owner of the same registry waits, then refuses with a clear
    // message and never writes; the first owner's entries stay.
    void secondOwnerRefusesAndWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("downloads.json"));
        const QByteArray stored = DownloadEntry::encodeList(
            {entry(QStringLiteral("a"), QStringLiteral("http://h/a")), entry(QStringLiteral("b"), QStringLiteral("http://h/b"))});
        writeFile(path, stored);
        auto first = std::make_unique<MovieDownloadManager>([] { return RequestRules(); });
        first->setRegistryFile(path);
        QCoro::waitFor(first->ensureLoaded());
        QCOMPARE(first->entries().size(), 2);

        MovieDownloadManager second([] { return RequestRules(); });
        second.setRegistryFile(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^MovieDownloadManager load: .*VYX")));
        QString refusal;
        try {
            awaitTask(second.ensureLoaded());
        } catch (const StateError &e) {
            refusal = e.message();
        }
        QVERIFY2(refusal.contains(QStringLiteral("другом процессе VYX")), qPrintable(refusal));
        QVERIFY(second.entries().isEmpty());
        // Still refused later, before any dialog or write.
        MovieDownloadManager::StartRequest r;
        r.movieId = QStringLiteral("m");
        r.url = QStringLiteral("http://h/c");
        r.voice = QStringLiteral("v");
        QVERIFY_THROWS_EXCEPTION(StateError, awaitTask(second.startWithSaveDialog(r)));
        QCoro::waitFor(second._persist());
        QCOMPARE(DownloadEntry::decodeList(readFile(path)).size(), 2);

        // Once the first owner is gone the registry opens again.
        first.reset();
        MovieDownloadManager third([] { return RequestRules(); });
        third.setRegistryFile(path);
        QCoro::waitFor(third.ensureLoaded());
        QCOMPARE(third.entries().size(), 2);
    }

    // Addresses reach the file without user name and password; the referer
    // also without its query (tokens such as userkey) and fragment.
    void addressesAreStoredWithoutSecrets_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("referer");
        QTest::addColumn<QString>("storedUrl");
        QTest::addColumn<QString>("storedReferer");
        QTest::addRow("user and password") << QStringLiteral("https://user:pass@cdn.example/film.mp4?t=1") << QString()
                                           << QStringLiteral("https://cdn.example/film.mp4?t=1") << QString();
        QTest::addRow("referer query") << QStringLiteral("https://cdn.example/film.mp4")
                                       << QStringLiteral("https://player.example/p?userkey=SECRET#x")
                                       << QStringLiteral("https://cdn.example/film.mp4")
                                       << QStringLiteral("https://player.example/p");
        QTest::addRow("referer user") << QStringLiteral("https://cdn.example/f")
                                      << QStringLiteral("https://u:p@player.example:8443/p")
                                      << QStringLiteral("https://cdn.example/f")
                                      << QStringLiteral("https://player.example:8443/p");
        QTest::addRow("nothing to remove") << QStringLiteral("http://cdn.example/a%20b.mp4")
                                           << QStringLiteral("https://player.example/p/")
                                           << QStringLiteral("http://cdn.example/a%20b.mp4")
                                           << QStringLiteral("https://player.example/p/");
    }
    void addressesAreStoredWithoutSecrets()
    {
        QFETCH(QString, url);
        QFETCH(QString, referer);
        QFETCH(QString, storedUrl);
        QFETCH(QString, storedReferer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("downloads.json"));
        const auto ref = referer.isEmpty() ? std::nullopt : std::optional<QString>(referer);
        QVERIFY(!DownloadRegistry::write(path, {entry(QStringLiteral("a"), url, ref)}));
        const QByteArray text = readFile(path);
        for (const char *secret : {"pass", "SECRET", "u:p@", "#x"})
            QVERIFY2(!text.contains(secret), text.constData());
        const auto stored = DownloadEntry::decodeList(text);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().url, storedUrl);
        QCOMPARE(stored.first().referer.value_or(QString()), storedReferer);
    }
};

QTEST_GUILESS_MAIN(TestDownloadRegistry)
#include "test_download_registry.moc"
