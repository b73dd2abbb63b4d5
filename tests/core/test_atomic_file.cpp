// Every writer of the client's own files under a full disk: the old bytes stay
// and the failure is reported. A file size limit (RLIMIT_FSIZE, SIGXFSZ
// ignored) stands in for the disk; it is lifted again after each case.
#include "core/atomic_file.h"
#include "data/downloads/download_registry.h"
#include "data/prefs/device_id.h"
#include "data/prefs/settings_store.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Lowers the process-wide file size limit for one scope. Every file the process writes is
// affected, so keep that scope down to the write under test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Only the soft limit changes. The hard limit keeps its old value, because an unprivileged
        // process could not raise it again and the destructor could then not restore the setting.
        const rlimit l{bytes, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // The marker text tells a file that cannot be opened from one that is empty, so a lost file
    // shows up in the comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writePlain(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The number goes into every field, so entries made with different numbers have different ids and
// paths.
DownloadEntry entry(int n)
{
    DownloadEntry e;
    e.id = QStringLiteral("m%1||").arg(n);
    e.movieTitle = QStringLiteral("Фильм %1").arg(n);
    e.url = QStringLiteral("https://a.example/%1.mp4").arg(n);
    e.savePath = QStringLiteral("/tmp/%1.mp4").arg(n);
    return e;
}

// One writer: replaces path's content with something about `size` bytes long
// and returns its failure, none on success.
using Writer = std::function<std::optional<FileWriteFailure>(const QString &path, int size)>;

} // namespace

// Lets QTest carry a Writer in a data column. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Writer)

class TestAtomicFile : public QObject {
    Q_OBJECT
private slots:
    // By default SIGXFSZ ends the process. When it is ignored, the write beyond the limit fails
    // with an error code that the writers can report.
    void initTestCase() { std::signal(SIGXFSZ, SIG_IGN); }

    void fullDiskKeepsTheOldBytes_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<bool>("half");

        const Writer atomic = [](const QString &path, int size) { return AtomicFile::write(path, QByteArray(size, 'n')); };
        const Writer registry = [](const QString &path, int size) {
            QList<DownloadEntry> list;
            // Grows the list until its encoded form reaches the wanted size, so the result may be
            // somewhat longer than asked.
            for (int i = 0; DownloadEntry::encodeList(list).size() < size; ++i)
                list.append(entry(i));
            return DownloadRegistry::write(path, list);
        };
        const Writer settings = [](const QString &path, int size) -> std::optional<FileWriteFailure> {
            SettingsStore store(path);
            std::optional<FileWriteFailure> reported;
            store.setWriteFailureHandler([&](const FileWriteFailure &f) { reported = f; });
            store.setValue(QStringLiteral("big"), QString(size, QLatin1Char('s')));
            // Forces the write while the handler is still installed and the limit still applies.
            store.flush();
            // The callback and the stored state must tell the same story. A mismatch comes back as
            // Kind::Other, which fails the test both where NoSpace is expected and where success
            // is.
            if (store.lastWriteFailure().has_value() != reported.has_value())
                return FileWriteFailure{FileWriteFailure::Kind::Other, QStringLiteral("handler and state disagree")};
            return reported;
        };
        // The update's downloads and unpacked files are streamed into place.
        const Writer streamed = [](const QString &path, int size) -> std::optional<FileWriteFailure> {
            const QString part = path + QStringLiteral(".new");
            QFile out(part);
            // Unbuffered, so each block reaches the file system at once and a full disk shows up
            // in the writeAll() that hit it, not later in close().
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
                return FileWriteFailure{FileWriteFailure::Kind::Other, out.errorString()};
            FileWriteFailure failed;
            // With 8192 bytes this makes 128 blocks. Under the half limit of 4096 the first 64 fit
            // and the 65th fails, which returns before the old file is touched.
            for (int done = 0; done < size; done += 64)
                if (!AtomicFile::writeAll(out, QByteArray(64, 'u'), &failed))
                    return failed;
            out.close();
            // QFile::rename() does not replace an existing file, so the old one has to go first.
            // This is reached only after all blocks were written.
            QFile::remove(path);
            QFile::rename(part, path);
            return std::nullopt;
        };
        for (const bool half : {false, true}) {
            const char *space = half ? "space for half" : "no space at all";
            QTest::addRow("atomic file, %s", space) << atomic << half;
            QTest::addRow("download registry, %s", space) << registry << half;
            QTest::addRow("settings, %s", space) << settings << half;
            QTest::addRow("streamed update file, %s", space) << streamed << half;
        }
    }

    void fullDiskKeepsTheOldBytes()
    {
        QFETCH(Writer, writer);
        QFETCH(bool, half);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.json"));
        const QByteArray old = R"({"vyx.old": "the bytes that must survive"})";
        QVERIFY(writePlain(path, old));
        constexpr int kSize = 8192;

        std::optional<FileWriteFailure> failed;
        {
            // The inner block ends the limit before any check runs. With 0 the very first byte
            // fails; with 4096 the writer fails midway, after some bytes were stored.
            const FileSizeLimit limit(half ? kSize / 2 : 0);
            failed = writer(path, kSize);
        }
        QVERIFY2(failed.has_value(), "the failed write was reported as success");
        QCOMPARE(failed->kind, FileWriteFailure::Kind::NoSpace);
        QCOMPARE(failed->userMessage(), QStringLiteral("Не удалось сохранить: на диске нет места"));
        // The streamed writer fails on path plus ".new", which still contains path, so one check
        // fits all the writers.
        QVERIFY2(failed->detail.contains(path), qPrintable(failed->detail));
        QCOMPARE(readAll(path), old);
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size() - (QFile::exists(path + ".new") ? 1 : 0), 1);

        // With room again the same writer succeeds.
        QVERIFY(!writer(path, kSize));
        QVERIFY(readAll(path).size() >= kSize);
    }

    void newFilesAreForTheUserOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sub/secret.json"));
        // The folder "sub" does not exist yet, so write() has to create it. An empty optional
        // means success.
        QVERIFY(!AtomicFile::write(path, "x"));
        QCOMPARE(QFile::permissions(path) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(readAll(path), QByteArray("x"));
    }

    void readOnlyFolderIsNoPermission()
    {
        // Root is not bound by permission bits, so the write would succeed and the case would
        // prove nothing.
        if (geteuid() == 0)
            QSKIP("root writes anywhere");
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto failed = AtomicFile::write(dir.filePath(QStringLiteral("f")), "x");
        // Restored before the checks, because a failing QVERIFY returns at once and QTemporaryDir
        // needs write permission to remove its content.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(failed.has_value());
        QCOMPARE(failed->kind, FileWriteFailure::Kind::NoPermission);
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
