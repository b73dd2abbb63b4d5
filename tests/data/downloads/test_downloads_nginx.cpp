// Interop with a real nginx: interrupt a download at about half, start it
// again on the same path and check that the resumed file is the source.
#include "await_task.h"
#include "data/downloads/movie_download_manager.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The search path comes first; the sbin folders are tried afterwards because they are often
// missing from an ordinary user's PATH. An empty result means that nginx was not found.
QString findNginx()
{
    const QString inPath = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (!inPath.isEmpty())
        return inPath;
    return QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// Port 0 lets the system pick a free port. The probe closes when the function returns, which
// releases the port for nginx to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    return probe.serverPort();
}

// Feeds the file to the hash as a stream, so it is never held in memory as a whole. A file that
// cannot be opened gives an empty result.
QByteArray sha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

} // namespace

class TestDownloadsNginx : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir, so the process object is destroyed before the folder that holds its
    // configuration and files.
    QProcess m_nginx;
    quint16 m_port = 0;
    QString m_source;

private Q_SLOTS:
    void initTestCase()
    {
        const QString nginx = findNginx();
        // Skipping here skips the test function too. The process was never started then, which
        // cleanupTestCase allows for by looking at its state.
        if (nginx.isEmpty())
            QSKIP("nginx is not installed");
        QVERIFY(m_dir.isValid());
        // The folder www holds the served file; tmp takes all of nginx's temporary paths, so it
        // needs no write access to system folders.
        QDir().mkpath(m_dir.filePath(QStringLiteral("www")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
        m_source = m_dir.filePath(QStringLiteral("www/film.bin"));
        QFile src(m_source);
        QVERIFY(src.open(QIODevice::WriteOnly));
        QByteArray block(64 * 1024, Qt::Uninitialized);
        // 131 is odd, so i * 131 differs modulo 256 for all 64 blocks and a swapped or repeated
        // block changes the hash. Byte 100 of block 1 is (131 + 700 + 1) & 0xff = 64.
        for (int i = 0; i < 64; ++i) { // 4 MiB of varied bytes
            for (int j = 0; j < block.size(); ++j)
                block[j] = static_cast<char>((i * 131 + j * 7 + j / 97) & 0xff);
            src.write(block);
        }
        src.close();

        // The configuration needs a number in advance, as nginx would not report a port chosen by
        // the system. Running in the foreground as a single process lets QProcess stop it
        // directly.
        m_port = freePort();
        const QString conf = m_dir.filePath(QStringLiteral("nginx.conf"));
        QFile c(conf);
        QVERIFY(c.open(QIODevice::WriteOnly));
        // Slow enough (2 MiB/s) to interrupt at about half.
        c.write(QStringLiteral("daemon off;\nmaster_process off;\nworker_processes 1;\npid %1/nginx.pid;\n"
                               "error_log %1/error.log;\nevents { worker_connections 64; }\n"
                               "http {\n access_log off;\n client_body_temp_path %1/tmp;\n proxy_temp_path %1/tmp;\n"
                               " fastcgi_temp_path %1/tmp;\n uwsgi_temp_path %1/tmp;\n scgi_temp_path %1/tmp;\n"
                               " server {\n  listen 127.0.0.1:%2;\n  root %1/www;\n  limit_rate 2m;\n }\n}\n")
                    .arg(m_dir.path())
                    .arg(m_port)
                    .toUtf8());
        // Closing flushes the text, which has to be on disk before nginx reads it.
        c.close();
        m_nginx.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_nginx.start(nginx, {QStringLiteral("-p"), m_dir.path(), QStringLiteral("-c"), conf});
        QVERIFY(m_nginx.waitForStarted());
        // A started process does not listen yet, so connections are tried until one succeeds. The
        // abort resets the socket after a failed attempt.
        QTcpSocket probe;
        QVERIFY(QTest::qWaitFor(
            [&] {
                probe.abort();
                probe.connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), m_port);
                return probe.waitForConnected(200);
            },
            10000));
    }

    // Asks nginx to stop and kills it only after five seconds without an exit.
    void cleanupTestCase()
    {
        if (m_nginx.state() != QProcess::NotRunning) {
            m_nginx.terminate();
            if (!m_nginx.waitForFinished(5000))
                m_nginx.kill();
            m_nginx.waitForFinished(2000);
        }
    }

    void interruptAndResume()
    {
        const QString target = m_dir.filePath(QStringLiteral("out/film.bin"));
        const qint64 size = QFileInfo(m_source).size();
        MovieDownloadManager manager([] { return RequestRules(); });
        manager.setRegistryFile(m_dir.filePath(QStringLiteral("downloads.json")));
        manager.setSaveFileChooser([target](QString, QString) -> QCoro::Task<std::optional<QString>> { co_return target; });
        MovieDownloadManager::StartRequest r;
        r.movieId = QStringLiteral("m");
        r.movieTitle = QStringLiteral("Film");
        r.voice = QStringLiteral("v");
        r.url = QStringLiteral("http://127.0.0.1:%1/film.bin").arg(m_port);

        const auto first = awaitTask(manager.startWithSaveDialog(r));
        QVERIFY(first);
        // With 4 MiB at 2 MiB/s, half is reached after about one second and about another second
        // remains, enough to cancel before the end.
        QTRY_VERIFY_WITH_TIMEOUT(manager.findById(first->id)->bytesReceived >= size / 2, 20000);
        awaitTask(manager.cancel(first->id));
        // The partial file may still grow until the transfer has ended, so its size is read
        // afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(!manager.isRunning(first->id), 10000);
        const qint64 partial = QFileInfo(target + QStringLiteral(".part")).size();
        // Both bounds matter: with 0 bytes there would be nothing to continue from, with all of
        // them nothing left to fetch.
        QVERIFY2(partial > 0 && partial < size, qPrintable(QString::number(partial)));

        // The same request and the same path as before, which is what makes the manager find the
        // partial file.
        const auto second = awaitTask(manager.startWithSaveDialog(r));
        QVERIFY(second);
        QTRY_VERIFY_WITH_TIMEOUT(!manager.isRunning(second->id), 20000);
        const DownloadEntry done = *manager.findById(second->id);
        QCOMPARE(done.status, DownloadStatus::completed);
        QCOMPARE(done.bytesReceived, size);
        // The size alone would miss bytes joined at the wrong offset; equal hashes show that the
        // joined file is the source.
        QCOMPARE(sha256(target), sha256(m_source));
    }
};

QTEST_GUILESS_MAIN(TestDownloadsNginx)
#include "test_downloads_nginx.moc"
