// The client's log: every line, whoever wrote it, reaches the file and the
// console with the secrets of the moment masked; the file is the user's alone.
#include "app/log_file.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcProbe, "vyx.probe")

class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    void secretsAreMaskedInTheLogAndOnTheConsole()
    {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("VYX"));
        QVERIFY(QDir().mkpath(data));
        QFile old(data + QStringLiteral("/vyx.log"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous run\n");
        old.close();
        QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));

        // The console is standard error; catch it in a file for the test.
        const QString consolePath = dir.filePath(QStringLiteral("console.txt"));
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        FILE *console = std::freopen(QFile::encodeName(consolePath).constData(), "w", stderr);
        QVERIFY(console);

        LogFile::install();
        QVERIFY(LogFile::openIn(data));
        LogFile::setSecrets({QStringLiteral("user-key-0042"), QStringLiteral("tv-token-77"), QString()});
        qCInfo(lcProbe).noquote() << "NativePlayer: load → https://tv.example/play/101/tv-token-77/user-key-0042/video.m3u8";
        qWarning() << "a Qt line with user-key-0042 inside";
        LogFile::console(QStringLiteral("VYX cannot start: tv-token-77"));
        qInstallMessageHandler(nullptr);

        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);

        QFile log(data + QStringLiteral("/vyx.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QFile con(consolePath);
        QVERIFY(con.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll() + con.readAll();
        QVERIFY2(text.contains("play/101/***/***/video.m3u8"), text.constData());
        QVERIFY2(text.contains("VYX cannot start: ***"), text.constData());
        QVERIFY2(!text.contains("user-key-0042") && !text.contains("tv-token-77"), text.constData());

        // Nothing for the group or others, the earlier run's file included.
        for (const QString &path : {log.fileName(), data + QStringLiteral("/vyx.previous.log")})
            QCOMPARE(QFile::permissions(path) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "test_log_file.moc"
