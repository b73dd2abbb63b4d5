#include "data/update/vyx_package_installer.h"
#include "core/atomic_file.h"

#include "core/state_error.h"
#include "data/update/event_loop_yielder.h"
#include "data/update/update_platform.h"
#include "data/update/update_signature.h"
#include "data/update/vyx_package_entry_name.h"
#include "data/update/vyx_package_trailer.h"
#include "data/update/vyx_package_zip_layout.h"
#include "core/printable_text.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QStringDecoder>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <zip.h>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcPackageInstaller, "vyx.update.packageinstaller")

namespace {

// Unix mode bits as zip tools store them in the upper half of the external attributes.
constexpr zip_uint32_t kModeTypeMask = 0170000;
// The type is a value within the mask, not a single flag, so it is masked and compared for
// equality: 0120777 & 0170000 = 0120000 is a link, while a regular file's 0100000 shares one of
// its bits.
constexpr zip_uint32_t kModeSymlink = 0120000;
constexpr zip_uint32_t kModeDirectory = 0040000;

// The three-argument arg() fills all places in one pass, so a "%3" inside a path stays as it is.
[[noreturn]] void fileError(const QString &what, const QString &path, const QString &why)
{
    throw std::runtime_error(QStringLiteral("%1 %2: %3").arg(what, path, why).toStdString());
}

// The archive is only read, so it is discarded rather than closed: nothing needs writing back, and
// it is released on exceptions too.
struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

struct EntryKind {
    bool directory = false;
    bool symlink = false;
    bool executable = false;
};

// The meaning of the attributes depends on the system that stored them: the mode in the upper half
// counts only for Unix entries, bit 0x10 marks a directory for DOS ones. For other systems, or if
// the attributes cannot be read, the trailing slash alone decides and the entry is neither link
// nor executable.
EntryKind entryKind(zip_t *za, zip_uint64_t index, const QByteArray &rawName)
{
    EntryKind k;
    k.directory = rawName.endsWith('/');
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attr) == 0) {
        if (opsys == ZIP_OPSYS_UNIX) {
            const zip_uint32_t mode = attr >> 16;
            k.symlink = (mode & kModeTypeMask) == kModeSymlink;
            k.directory = k.directory || (mode & kModeTypeMask) == kModeDirectory;
            k.executable = (mode & 0111) != 0;
        } else if (opsys == ZIP_OPSYS_DOS) {
            k.directory = k.directory || (attr & 0x10) != 0;
        }
    }
    return k;
}

void syncToDisk(QFile &file)
{
    // The flush has to come first: bytes still in QFile's own buffer are unknown to the system and
    // would be missed by the sync.
    if (!file.flush())
        fileError(QStringLiteral("cannot write"), file.fileName(), file.errorString());
#ifdef Q_OS_WIN
    _commit(file.handle());
#else
    ::fsync(file.handle());
#endif
}

// Creates the folders of relative below root one by one, refusing any that
// is not a real folder: nothing is ever written through a link.
void makeRealDirs(const QString &root, const QString &relative)
{
    QString path = root;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        // isSymLink is asked separately because exists() follows links and is false for one whose
        // target is gone.
        if (info.isSymLink() || info.isJunction() || (info.exists() && !info.isDir()))
            fileError(QStringLiteral("cannot create directory"), path, QStringLiteral("something else is in the way"));
        if (!info.exists() && !QDir().mkdir(path))
            fileError(QStringLiteral("cannot create directory"), path, QStringLiteral("mkdir failed"));
    }
}

// Writes one entry into a file that must not exist yet (a link in its place
// fails the open instead of being followed) and stops an entry that yields
// more than its declared size.
void writeEntry(zip_t *za, zip_uint64_t index, const QString &target, const QString &name, qint64 declared, bool executable)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> zf(zip_fopen_index(za, index, 0));
    if (!zf)
        fileError(QStringLiteral("cannot read package entry"), target, QString::fromUtf8(zip_strerror(za)));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        fileError(QStringLiteral("cannot write"), target, out.errorString());
    QByteArray buffer(VyxPackageInstaller::kCopyPiece, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf.get(), buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            fileError(QStringLiteral("cannot read package entry"), target, QString::fromUtf8(zip_file_strerror(zf.get())));
        if (n == 0)
            break;
        written += n;
        if (written > declared)
            throw StateError(QStringLiteral("Пакет обновления повреждён (размер записи: %1)").arg(name));
        FileWriteFailure failed;
        if (!AtomicFile::writeAll(out, buffer.constData(), n, &failed))
            fileError(QStringLiteral("cannot write"), target, failed.detail);
    }
    if (written != declared)
        throw StateError(QStringLiteral("Пакет обновления повреждён (размер записи: %1)").arg(name));
    syncToDisk(out);
    if (executable)
        out.setPermissions(out.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// Puts the unpacked files into dest. A link or file where a folder is needed,
// or a link where a file goes, is replaced (the link itself, never what it
// points to). Folders in the way of a file were refused before.
void moveIntoPlace(const QString &from, const QString &dest, const QStringList &files)
{
    for (const QString &relative : files) {
        const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
        QString path = dest;
        // "bin/x.dll" has its slash at 3 and yields the folder "bin". A top-level file has slash
        // -1, which max turns into 0, so the loop has no parts to visit.
        for (const QString &part : relative.left(std::max<qsizetype>(slash, 0)).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + part;
            const QFileInfo info(path);
            if ((info.isSymLink() || info.isJunction() || (info.exists() && !info.isDir())) && !QFile::remove(path))
                fileError(QStringLiteral("cannot replace"), path, QStringLiteral("remove failed"));
            // A new QFileInfo is needed, since the one above may hold the state from before the
            // removal.
            if (!QFileInfo(path).isDir() && !QDir().mkdir(path))
                fileError(QStringLiteral("cannot create directory"), path, QStringLiteral("mkdir failed"));
        }
        const QString target = dest + QLatin1Char('/') + relative;
        const QFileInfo info(target);
        // QFile::rename does not overwrite, so the old file has to go first. The link test also
        // catches a link without a target, for which exists() is false.
        if ((info.isSymLink() || info.exists()) && !QFile::remove(target))
            fileError(QStringLiteral("cannot replace"), target, QStringLiteral("remove failed"));
        if (!QFile::rename(from + QLatin1Char('/') + relative, target))
            fileError(QStringLiteral("cannot move"), target, QStringLiteral("rename failed"));
    }
}

/// Copies the payload out of the package in pieces; the installer is never read whole.
QCoro::Task<> copyPayload(QFile &package, const VyxPackageTrailer &t, const QString &target,
                          const VyxPackageInstaller::Progress &onProgress, EventLoopYielder &yielder)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fileError(QStringLiteral("cannot write"), target, out.errorString());
    if (!package.seek(t.zipOffset))
        fileError(QStringLiteral("cannot read"), package.fileName(), package.errorString());
    const qint64 total = t.payloadLength();
    QByteArray buffer(VyxPackageInstaller::kCopyPiece, Qt::Uninitialized);
    qint64 copied = 0;
    while (copied < total) {
        const qint64 n = package.read(buffer.data(), std::min<qint64>(buffer.size(), total - copied));
        if (n < 0)
            fileError(QStringLiteral("cannot read"), package.fileName(), package.errorString());
        if (n == 0)
            break;
        FileWriteFailure failed;
        if (!AtomicFile::writeAll(out, buffer.constData(), n, &failed))
            fileError(QStringLiteral("cannot write"), target, failed.detail);
        copied += n;
        if (onProgress)
            onProgress(0.45 * double(copied) / double(total));
        co_await yielder.maybeYield();
    }
    if (!out.flush())
        fileError(QStringLiteral("cannot write"), target, out.errorString());
}

} // namespace

void VyxPackageInstaller::_appendLog(const QString &logPath, const QString &message)
{
    QFile f(logPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString line = QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
        + QStringLiteral("] ") + message + QLatin1Char('\n');
    f.write(line.toUtf8());
}

void VyxPackageInstaller::startLog(const QString &logPath, const QString &message)
{
    QFile f(logPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
    _appendLog(logPath, message);
}

void VyxPackageInstaller::_wipeDir(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return;
    if (!dir.removeRecursively())
        qCWarning(lcPackageInstaller).noquote() << "wipeDir " + path + ": cannot delete everything in it";
}

QCoro::Task<QString> VyxPackageInstaller::extractPackage(QString destDir, Progress onProgress, QString packagePath,
                                                         FileWritten onFileWritten)
{
    QFile package(packagePath);
    if (!package.open(QIODevice::ReadOnly))
        fileError(QStringLiteral("cannot read"), packagePath, package.errorString());
    const qint64 length = package.size();
    QByteArray tail;
    if (length >= VyxPackageTrailer::kSize) {
        package.seek(length - VyxPackageTrailer::kSize);
        tail = package.read(VyxPackageTrailer::kSize);
    }
    const VyxPackageTrailer trailer = VyxPackageTrailer::parse(tail, length);

    if (!package.seek(trailer.stampPos))
        fileError(QStringLiteral("cannot read"), packagePath, package.errorString());
    const QByteArray stampBytes = package.read(trailer.stampLength);
    if (stampBytes.size() != trailer.stampLength)
        fileError(QStringLiteral("cannot read"), packagePath, package.errorString());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString stamp = utf8.decode(stampBytes);
    if (utf8.hasError())
        throw std::runtime_error("FormatException: the package stamp is not valid UTF-8");

    if (trailer.payloadLength() == 0)
        throw StateError(QStringLiteral("Пакет обновления повреждён (пустой zip)"));

    // Everything is unpacked and checked in a fresh folder of our own beside
    // the destination, then moved in: a refused package leaves the
    // destination as it was and nothing behind.
    const QString dest = QDir::cleanPath(QFileInfo(destDir).absoluteFilePath());
    const QFileInfo destInfo(dest);
    QTemporaryDir work(destInfo.absolutePath() + QStringLiteral("/.") + destInfo.fileName()
                       + QStringLiteral(".unpacking-XXXXXX"));
    if (!work.isValid())
        fileError(QStringLiteral("cannot create directory"), work.path(), work.errorString());
    const QString payloadPath = work.filePath(QStringLiteral("payload.zip"));
    const QString staged = work.filePath(QStringLiteral("files"));
    if (!QDir().mkdir(staged))
        fileError(QStringLiteral("cannot create directory"), staged, QStringLiteral("mkdir failed"));

    EventLoopYielder yielder;
    co_await copyPayload(package, trailer, payloadPath, onProgress, yielder);
    if (onProgress)
        onProgress(0.5);

    int zipErr = 0;
    std::unique_ptr<zip_t, ZipCloser> za(
        zip_open(QFile::encodeName(payloadPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &zipErr));
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, zipErr);
        const QString why = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw std::runtime_error(QStringLiteral("cannot open the package archive: %1").arg(why).toStdString());
    }

    QList<VyxPackageZipLayout::Entry> layout;
    {
        QFile payload(payloadPath);
        if (!payload.open(QIODevice::ReadOnly))
            fileError(QStringLiteral("cannot read"), payloadPath, payload.errorString());
        layout = VyxPackageZipLayout::read(payload);
    }

    struct FileEntry {
        zip_uint64_t index;
        QString name;
        EntryKind kind;
        QString relative;
        qint64 size;
    };
    QList<FileEntry> files;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count != layout.size())
        throw StateError(QStringLiteral("Пакет обновления повреждён (zip)"));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            throw std::runtime_error(QStringLiteral("cannot read the package archive: %1")
                                         .arg(QString::fromUtf8(zip_strerror(za.get())))
                                         .toStdString());
        const QByteArray rawName(raw);
        const EntryKind kind = entryKind(za.get(), zip_uint64_t(i), rawName);
        if (!kind.directory)
            files.append({zip_uint64_t(i), QString::fromUtf8(rawName), kind, QString(), layout.at(i).size});
    }
    if (files.isEmpty())
        throw StateError(QStringLiteral("Пакет обновления пуст"));

    // Every name and size is checked before the first byte is written.
    QSet<QString> seen;
    qint64 total = 0;
    for (FileEntry &e : files) {
        const auto target = VyxPackageEntryName::safeTarget(e.name, staged, e.kind.symlink);
        if (!target)
            throw StateError(QStringLiteral("Небезопасный путь в пакете: ") + e.name);
        e.relative = target->mid(staged.size() + 1);
#ifdef Q_OS_WIN
        const QString key = e.relative.toCaseFolded();
#else
        const QString key = e.relative;
#endif
        if (seen.contains(key))
            throw StateError(QStringLiteral("Пакет обновления повреждён (повторяющееся имя: %1)").arg(e.name));
        seen.insert(key);
        if (QFileInfo(dest + QLatin1Char('/') + e.relative).isDir()
            && !QFileInfo(dest + QLatin1Char('/') + e.relative).isSymLink())
            throw StateError(QStringLiteral("Небезопасный путь в пакете: ") + e.name);
        total = e.size > maxUnpackedBytes - total ? maxUnpackedBytes + 1 : total + e.size;
    }
    if (total > maxUnpackedBytes)
        throw StateError(
            QStringLiteral("Пакет обновления слишком велик (больше %1 байт после распаковки)").arg(maxUnpackedBytes));
    const qint64 available = QStorageInfo(staged).bytesAvailable();
    if (available >= 0 && total > available)
        throw StateError(QStringLiteral("Недостаточно места на диске для распаковки обновления"));

    for (qsizetype i = 0; i < files.size(); ++i) {
        const FileEntry &e = files.at(i);
        const qsizetype slash = e.relative.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            makeRealDirs(staged, e.relative.left(slash));
        writeEntry(za.get(), e.index, staged + QLatin1Char('/') + e.relative, e.name, e.size, e.kind.executable);
        if (onProgress)
            onProgress(0.5 + 0.5 * double(i + 1) / double(files.size()));
        co_await yielder.maybeYield();
    }
    za.reset();

    QStringList relatives;
    for (const FileEntry &e : files)
        relatives.append(e.relative);
    if (!QDir().mkpath(dest))
        fileError(QStringLiteral("cannot create directory"), dest, QStringLiteral("mkpath failed"));
    moveIntoPlace(staged, dest, relatives);
    if (onFileWritten) {
        for (const QString &relative : relatives)
            onFileWritten(relative);
    }
    co_return stamp.trimmed();
}

QCoro::Task<> VyxPackageInstaller::installAndRelaunch(Progress onProgress, QString packagePath)
{
    const QString base = UpdatePlatform::baseFolder();
    if (!QDir().mkpath(base))
        fileError(QStringLiteral("cannot create directory"), base, QStringLiteral("mkpath failed"));
    const QString logPath = base + QStringLiteral("/update.log");
    startLog(logPath, QStringLiteral("installAndRelaunch begin"));
    try {
        // Nothing is unpacked from a package whose signature does not hold,
        // and a refused package is not kept.
        try {
            UpdateSignature::checkFile(packagePath, UpdateSignature::readDetached(packagePath));
        } catch (const StateError &) {
            QFile::remove(packagePath);
            QFile::remove(UpdateSignature::signaturePathFor(packagePath));
            throw;
        }
        const QString runtime = UpdatePlatform::runtimeFolder(base);
        const QString staging = UpdatePlatform::stagingFolder(base);
        _wipeDir(staging);
        if (!QDir().mkpath(staging))
            fileError(QStringLiteral("cannot create directory"), staging, QStringLiteral("mkpath failed"));

        const QString stamp = co_await extractPackage(staging, onProgress, packagePath);
        const QString stampPath = staging + QStringLiteral("/.vyx_pkg_stamp");
        if (const auto failed = AtomicFile::write(stampPath, stamp.toUtf8()))
            fileError(QStringLiteral("cannot write"), stampPath, failed->detail);
        _appendLog(logPath, QStringLiteral("extracted stamp=") + PrintableText::escape(stamp));

        if (!QFileInfo(staging + QLatin1Char('/') + UpdatePlatform::programFileName()).isFile())
            throw StateError(QStringLiteral("После распаковки не найден vyx.exe"));

        // The package's own helper wins; else the installed one; else one left by an earlier update.
        const QString helperName = UpdatePlatform::helperFileName();
        const QString helper = base + QLatin1Char('/') + helperName;
        QString source;
        for (const QString &dir : {staging, runtime}) {
            if (QFileInfo(dir + QLatin1Char('/') + helperName).isFile()) {
                source = dir + QLatin1Char('/') + helperName;
                break;
            }
        }
        if (!source.isEmpty()) {
            if (QFileInfo::exists(helper) && !QFile::remove(helper))
                fileError(QStringLiteral("cannot replace"), helper, QStringLiteral("the file is in use"));
            QFile src(source);
            if (!src.copy(helper))
                fileError(QStringLiteral("cannot copy"), source, src.errorString());
        } else if (!QFileInfo(helper).isFile()) {
            throw StateError(
                QStringLiteral("VYXApplyUpdate.exe не найден в пакете обновления. Залейте свежий VYX_*.exe на сервер."));
        }
        QFile::setPermissions(helper, QFile::permissions(helper) | QFile::ExeOwner | QFile::ReadOwner);

        _appendLog(logPath, QStringLiteral("launching helper=") + helper);
        qint64 pid = 0;
        const QStringList args{QDir::toNativeSeparators(staging), QDir::toNativeSeparators(runtime),
                               QString::number(QCoreApplication::applicationPid())};
        if (!QProcess::startDetached(helper, args, base, &pid))
            fileError(QStringLiteral("cannot start"), helper, QStringLiteral("the process did not start"));
        qCInfo(lcPackageInstaller).noquote() << "VYXApplyUpdate spawn pid=" + QString::number(pid);
        _appendLog(logPath, QStringLiteral("helper started pid=") + QString::number(pid));
    } catch (const std::exception &e) {
        _appendLog(logPath, QStringLiteral("installAndRelaunch failed: ") + PrintableText::escape(QString::fromUtf8(e.what())));
        throw;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(400));
}
