/*
 * Checks the settings against real files in a temporary directory: defaults, reopening, one-time
 * changes to older files, damaged files and the place where secrets end up. The user key and TV
 * token belong in the SecretStore that is passed to Preferences::open, while ordinary values go to
 * a JSON file under names that begin with "vyx.". The two store classes here note writes or lose
 * their persistence, so that both outcomes can be observed. Before a test reads changed settings
 * from the disk, it flushes them or destroys the Preferences object.
 */
#include "await_task.h"
#include "data/prefs/keychain_secret_store.h"
#include "data/prefs/preferences.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

/// Counts writes so tests can see secrets went to the protected store.
class RecordingSecretStore : public MemorySecretStore {
public:
    // The key is noted before the base class stores the value, so the list holds the attempts in
    // the order they were made.
    QCoro::Task<bool> write(QString key, QString value) override
    {
        writes << key;
        co_return co_await MemorySecretStore::write(key, value);
    }
    QStringList writes;
};

/// A platform store that turns out to be unreachable on the first write.
class VanishingSecretStore : public MemorySecretStore {
public:
    // The flag is set before the value is stored, so persists() is already false when the first
    // write finishes. The base class still takes the value, which therefore stays readable.
    QCoro::Task<bool> write(QString key, QString value) override
    {
        m_gone = true;
        co_return co_await MemorySecretStore::write(key, value);
    }
    bool persists() const override { return !m_gone; }

private:
    bool m_gone = false;
};

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when the helper returns, so a Preferences opened afterwards sees all the
// bytes. A failed QVERIFY returns from this helper and not from the calling test.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // The tests share one directory, so the counter gives each its own file name.
    int m_n = 0;

    // Returns a path and creates nothing; a test that opens it directly starts without a settings
    // file.
    QString freshFile() { return m_tmp.filePath(QStringLiteral("settings-%1.json").arg(++m_n)); }

    // Takes over the given store, or makes a memory store if none is given, and waits until the
    // settings are loaded.
    std::unique_ptr<Preferences> open(const QString &file, std::unique_ptr<SecretStore> secrets = {})
    {
        if (!secrets)
            secrets = std::make_unique<MemorySecretStore>();
        return awaitTask(Preferences::open(file, std::move(secrets)));
    }

private slots:
    void absentKeysReadAsDefaults()
    {
        auto p = open(freshFile());
        QCOMPARE(p->minYear(), -1);
        QCOMPARE(p->preferredTvServerId(), -1);
        // NaN stands for "no minimum" and does not equal itself, so it needs isnan instead of a
        // plain comparison.
        QVERIFY(std::isnan(p->minRating()));
        QCOMPARE(p->getMinRatingString(), QString());
        QCOMPARE(p->hideNSFW(), false);
        QCOMPARE(p->externalTvPlayerForAll(), false);
        QCOMPARE(p->torrentMainSwitchEnabled(), false);
        QVERIFY(p->pinnedTvChannelIds().isEmpty());
        QVERIFY(!p->userKey().has_value());
        QVERIFY(!p->isSignedIn());
    }

    void valuesSurviveReopen()
    {
        const QString file = freshFile();
        {
            // The block destroys the first object before the same file is opened again. Nothing
            // flushes here, so the values must be saved by the time it is gone.
            auto p = open(file);
            p->setMinYear(1995);
            p->setHideTelesync(true);
            p->setMinRating(6.5);
            p->setPinnedTvChannelIds({7, 42});
        }
        auto p = open(file);
        QCOMPARE(p->minYear(), 1995);
        QCOMPARE(p->hideTelesync(), true);
        QCOMPARE(p->getMinRatingString(), QStringLiteral("6.5"));
        QCOMPARE(p->pinnedTvChannelIds(), (QSet<qint64>{7, 42}));
        p->setMinRating(std::nullopt);
        QVERIFY(std::isnan(p->minRating()));
    }

    void minRatingString_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("whole") << 7.0 << QStringLiteral("7.0");
        QTest::addRow("half") << 6.5 << QStringLiteral("6.5");
        // A double cannot hold 7.1 exactly; the text must be the shortest one that reads back as
        // the same value, with no trailing digits.
        QTest::addRow("shortest") << 7.1 << QStringLiteral("7.1");
        // Zero, negative, infinite and NaN values give empty text, the same as no minimum at all.
        QTest::addRow("zero") << 0.0 << QString();
        QTest::addRow("negative") << -3.0 << QString();
        QTest::addRow("infinite") << HUGE_VAL << QString();
        QTest::addRow("nan") << std::nan("") << QString();
    }

    void minRatingString()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(formatMinRating(value), expected);
    }

    void pinnedIdsDropJunk()
    {
        const QString file = freshFile();
        // Only text that is a whole number after trimming is kept: "12" and " 5 " pass, while
        // "abc", "" and "3.5" are dropped, and so is the bare number 9.
        writeAll(file, R"({"vyx.pinnedTvChannelIds": ["12", "abc", "", " 5 ", "3.5", 9]})");
        auto p = open(file);
        QCOMPARE(p->pinnedTvChannelIds(), (QSet<qint64>{12, 5}));
    }

    void oneTimeResetRemovesOldUpdateMemory()
    {
        const QString file = freshFile();
        // The marker key is absent, so opening removes the old version entry and sets the marker,
        // while the unrelated year must survive.
        writeAll(file, R"({"vyx.last_checked_update_version": "20400", "vyx.minYear": 2001})");
        {
            auto p = open(file);
            QCOMPARE(p->minYear(), 2001);
        }
        const auto obj = QJsonDocument::fromJson(readAll(file)).object();
        QVERIFY(!obj.contains(QStringLiteral("vyx.last_checked_update_version")));
        QCOMPARE(obj.value(QStringLiteral("vyx.update_skip_session_only_v1")).toBool(), true);
    }

    void resetDoneOnceKeepsOldValue()
    {
        const QString file = freshFile();
        // With the marker already set, the removal must not run a second time.
        writeAll(file, R"({"vyx.last_checked_update_version": "20400", "vyx.update_skip_session_only_v1": true})");
        {
            auto p = open(file);
        }
        const auto obj = QJsonDocument::fromJson(readAll(file)).object();
        QCOMPARE(obj.value(QStringLiteral("vyx.last_checked_update_version")).toString(), QStringLiteral("20400"));
    }

    void plainSecretsMoveToProtectedStorage()
    {
        const QString file = freshFile();
        writeAll(file, R"({"vyx.userKey2": "user-key-123456", "vyx.tvToken": "tv-token-9876"})");
        auto store = std::make_unique<RecordingSecretStore>();
        // Taken before the store is moved away; it stays valid as long as p owns the store.
        auto *storePtr = store.get();
        auto p = open(file, std::move(store));
        QCOMPARE(p->userKey().value_or(QString()), QStringLiteral("user-key-123456"));
        QCOMPARE(p->tvToken().value_or(QString()), QStringLiteral("tv-token-9876"));
        // The store uses the names without the "vyx." prefix, and the user key is moved before the
        // TV token.
        QCOMPARE(storePtr->writes, (QStringList{QStringLiteral("userKey2"), QStringLiteral("tvToken")}));
        // The removal of the plain copies has to reach the file before its bytes are read.
        p->store().flush();
        const QByteArray onDisk = readAll(file);
        QVERIFY(!onDisk.contains("user-key-123456"));
        QVERIFY(!onDisk.contains("tv-token-9876"));
    }

    // Without protected storage the plain key of an earlier install is the
    // only copy: it is used and kept, until the user signs out or a store
    // takes it on a later start.
    void plainSecretStaysWithoutProtectedStorage()
    {
        const QString file = freshFile();
        writeAll(file, R"({"vyx.userKey2": "user-key-123456"})");
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // Where the credential store is reached over D-Bus, a socket path that does not exist
        // makes it unreachable. The old address is put back once the settings are open.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        auto p = open(
            file, std::make_unique<KeychainSecretStore>(QStringLiteral("VYX-test-%1").arg(QCoreApplication::applicationPid())));
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        QCOMPARE(p->userKey().value_or(QString()), QStringLiteral("user-key-123456"));
        awaitTask(p->flush());
        QVERIFY(readAll(file).contains("user-key-123456"));
        // Ends the first run before the second one opens the same file.
        p.reset();

        // Stands for a later start with a working store: the key moves there and leaves the file.
        auto again = open(file, std::make_unique<RecordingSecretStore>());
        QCOMPARE(again->userKey().value_or(QString()), QStringLiteral("user-key-123456"));
        awaitTask(again->flush());
        QVERIFY(!readAll(file).contains("user-key-123456"));
    }

    void signingOutRemovesAKeptPlainKey()
    {
        const QString file = freshFile();
        writeAll(file, R"({"vyx.userKey2": "user-key-123456"})");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        auto p = open(file, std::make_unique<KeychainSecretStore>(QStringLiteral("VYX-test-out")));
        QVERIFY(p->isSignedIn());
        // Signing out must also remove the plain copy, or the next start would read it and be
        // signed in again.
        p->setUserKey(std::nullopt);
        awaitTask(p->flush());
        QVERIFY(!readAll(file).contains("user-key-123456"));
    }

    void protectedValueWinsOverPlainCopy()
    {
        const QString file = freshFile();
        writeAll(file, R"({"vyx.userKey2": "stale-plain-key"})");
        auto store = std::make_unique<MemorySecretStore>();
        // The protected value has to exist before opening, since the choice between the two copies
        // is made there.
        awaitTask(store->write(QStringLiteral("userKey2"), QStringLiteral("current-key")));
        auto p = open(file, std::move(store));
        QCOMPARE(p->userKey().value_or(QString()), QStringLiteral("current-key"));
        p->store().flush();
        // The plain copy is removed even though its value was not used.
        QVERIFY(!readAll(file).contains("stale-plain-key"));
    }

    void secretsNeverWrittenToSettingsFile()
    {
        const QString file = freshFile();
        auto p = open(file);
        p->setUserKey(QStringLiteral("secret-user-key"));
        p->setTvToken(QStringLiteral("secret-tv-token"));
        p->setMinYear(2000); // forces a file write after the secrets changed
        awaitTask(p->flush());
        const QByteArray onDisk = readAll(file);
        // Shows that the file was really written; an empty or missing one would pass the two
        // checks that follow.
        QVERIFY(onDisk.contains("minYear"));
        QVERIFY(!onDisk.contains("secret-user-key"));
        QVERIFY(!onDisk.contains("secret-tv-token"));
        QVERIFY(p->isSignedIn());
        p->setUserKey(std::nullopt);
        QVERIFY(!p->isSignedIn());
    }

    // Without a credential store the key is kept in memory only: the
    // settings say so to their listeners, and nothing goes to the file.
    void unreachableSecretStoreIsToldAndNothingGoesToTheFile()
    {
        const QString file = freshFile();
        auto p = open(file, std::make_unique<VanishingSecretStore>());
        // The store still claims to persist at this point and changes its answer with the first
        // write.
        QVERIFY(p->secretsPersist());
        // Created after opening, so signals sent while loading are not counted.
        QSignalSpy changed(p.get(), &Preferences::changed);
        p->setUserKey(QStringLiteral("secret-user-key"));
        p->setMinYear(2000);
        awaitTask(p->flush());
        QVERIFY(!p->secretsPersist());
        QCOMPARE(changed.count(), 3); // the key, the year, and the store's loss
        QCOMPARE(p->userKey(), std::optional<QString>(QStringLiteral("secret-user-key")));
        const QByteArray onDisk = readAll(file);
        QVERIFY(onDisk.contains("minYear"));
        QVERIFY(!onDisk.contains("secret-user-key"));
        // A new Preferences with another store finds no key, which shows that the value lived in
        // the first store's memory.
        QVERIFY(!open(file)->userKey());
    }

    void damagedFileIsKeptAsideAndDefaultsUsed()
    {
        const QString file = freshFile();
        writeAll(file, "{ this is not json");
        auto p = open(file);
        QCOMPARE(p->minYear(), -1);
        // The damaged file is looked up by its old name followed by ".damaged-" and some suffix;
        // exactly one such copy may exist.
        const auto aside = QDir(m_tmp.path()).entryList({QFileInfo(file).fileName() + QStringLiteral(".damaged-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(m_tmp.filePath(aside.first())), QByteArray("{ this is not json"));
        // After the damage, new values must still be saved under the original file name.
        p->setMinYear(1980);
        p->store().flush();
        QCOMPARE(QJsonDocument::fromJson(readAll(file)).object().value(QStringLiteral("vyx.minYear")).toInt(), 1980);
    }

    void manyQuickWritesEndWithLastValue()
    {
        const QString file = freshFile();
        auto p = open(file);
        // The writes may overlap or be merged, but the last must win: 1900 + 499 = 2399.
        for (int i = 0; i < 500; ++i)
            p->setMinYear(1900 + i);
        p->store().flush();
        QCOMPARE(QJsonDocument::fromJson(readAll(file)).object().value(QStringLiteral("vyx.minYear")).toInt(), 2399);
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "test_preferences.moc"
