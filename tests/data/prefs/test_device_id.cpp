/*
 * Checks that a device identifier is read from a file under the home directory, is made and saved
 * there when the file holds no text, and then stays the same. Before each test and data row init()
 * sets the home directory, resets DeviceId and removes the file, so nothing carries over from the
 * row before.
 */
#include "data/prefs/device_id.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestDeviceId : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

    QString idFile() const { return m_tmp.filePath(QStringLiteral(".vyx/device_id.txt")); }

private slots:
    void init()
    {
        // Set again each time because homeFallsBackToHome empties it.
        qputenv("USERPROFILE", m_tmp.path().toUtf8());
        DeviceId::resetForTests();
        QFile::remove(idFile());
    }

    void storedIdentifier_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // empty: a new one is generated
        QTest::addRow("trailing newline") << QByteArray("abc-123\n") << QStringLiteral("abc-123");
        QTest::addRow("surrounding blanks") << QByteArray("  id-7 \r\n") << QStringLiteral("id-7");
        QTest::addRow("blank") << QByteArray(" \n\t ") << QString();
        QTest::addRow("empty") << QByteArray() << QString();
    }

    void storedIdentifier()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        // QFile does not create missing directories, so this comes before the open.
        QDir().mkpath(m_tmp.filePath(QStringLiteral(".vyx")));
        QFile f(idFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing writes the bytes out before getId() reads them and lets f be opened again below.
        f.close();

        const QString id = DeviceId::getId();
        if (!expected.isEmpty()) {
            QCOMPARE(id, expected);
            return;
        }
        static const QRegularExpression uuid4(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY2(uuid4.match(id).hasMatch(), qPrintable(id));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file must hold exactly the returned identifier, with no newline.
        QCOMPARE(QString::fromUtf8(f.readAll()), id);
    }

    void identifierIsStableAcrossRuns()
    {
        const QString first = DeviceId::getId();
        DeviceId::resetForTests();
        QCOMPARE(DeviceId::getId(), first);
    }

    void homeFallsBackToHome()
    {
        QTemporaryDir other;
        // An empty USERPROFILE must count as not set.
        qputenv("USERPROFILE", "");
        qputenv("HOME", other.path().toUtf8());
        const QString id = DeviceId::getId();
        QVERIFY(QFile::exists(other.filePath(QStringLiteral(".vyx/device_id.txt"))));
        QVERIFY(!id.isEmpty());
    }

    void nameHasSystemAndHost()
    {
        const QString name = DeviceId::getName();
#ifdef Q_OS_WIN
        QVERIFY(name.startsWith(QStringLiteral("windows ")));
#else
        QVERIFY(name.startsWith(QStringLiteral("linux ")));
#endif
        // "linux " has 6 characters, so a longer name has something after it.
        QVERIFY(name.size() > 6);
    }
};

QTEST_GUILESS_MAIN(TestDeviceId)
#include "test_device_id.moc"
