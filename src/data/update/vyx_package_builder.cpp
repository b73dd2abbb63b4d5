#include "data/update/vyx_package_builder.h"

#include "data/update/vyx_package_trailer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <memory>
#include <stdexcept>
#include <zip.h>

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Only the execute permission is taken from the file: a plain file gets 0100644, an executable one
// 0100644 | 0111 = 0100755.
zip_uint32_t unixMode(const QFileInfo &fi)
{
    const auto p = fi.permissions();
    zip_uint32_t mode = 0100000 | 0644;
    if (p & (QFile::ExeOwner | QFile::ExeUser))
        mode |= 0111;
    return mode;
}

void writeZip(const QString &folder, const QString &zipPath)
{
    // libzip reads the files at zip_close; absolute paths keep that independent of the working folder.
    const QString dir = QFileInfo(folder).absoluteFilePath();
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        fail(QStringLiteral("cannot create %1").arg(zipPath));
    QStringList names;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(dir).relativeFilePath(it.next()));
    names.sort();
    for (const QString &name : names) {
        const QString path = QDir(dir).filePath(name);
        zip_source_t *src = zip_source_file(za, QFile::encodeName(path).constData(), 0, -1);
        const zip_int64_t index =
            src ? zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            const QString why = QString::fromUtf8(zip_strerror(za));
            zip_discard(za);
            fail(QStringLiteral("cannot add %1: %2").arg(path, why));
        }
        zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, unixMode(QFileInfo(path)) << 16);
    }
    if (names.isEmpty()) {
        zip_discard(za);
        fail(QStringLiteral("%1 holds no files").arg(dir));
    }
    if (zip_close(za) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(za));
        zip_discard(za);
        fail(QStringLiteral("cannot write %1: %2").arg(zipPath, why));
    }
}

void appendFile(QFile &out, const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, in.errorString()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            fail(QStringLiteral("cannot read %1: %2").arg(path, in.errorString()));
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            fail(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
    }
}

} // namespace

void VyxPackageBuilder::buildVyxPackage(const QString &stubPath, const QString &dir, const QString &stamp, const QString &outPath)
{
    // The limit counts UTF-8 bytes, not characters: 300 Cyrillic letters take 600 bytes and are
    // refused.
    const QByteArray stampBytes = stamp.trimmed().toUtf8();
    if (stampBytes.isEmpty() || stampBytes.size() > VyxPackageTrailer::kMaxStampLength)
        fail(QStringLiteral("the stamp must be 1 to %1 bytes of UTF-8").arg(VyxPackageTrailer::kMaxStampLength));
    if (!QFileInfo(dir).isDir())
        fail(QStringLiteral("%1 is not a folder").arg(dir));

    QTemporaryFile zipFile(QFileInfo(outPath).absolutePath() + QStringLiteral("/.vyxpkg-XXXXXX.zip"));
    if (!zipFile.open())
        fail(QStringLiteral("cannot create a temporary file beside %1").arg(outPath));
    // Closing keeps the file on disk, so libzip can open it by name; it is deleted when zipFile
    // goes out of scope, also after an exception.
    zipFile.close();
    writeZip(dir, zipFile.fileName());

    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write %1: %2").arg(outPath, out.errorString()));
    appendFile(out, stubPath);
    // The position after the stub is the ZIP's offset. With a 1000-byte stub and a 5000-byte ZIP,
    // the offset is 1000 and the stamp starts at 6000.
    const qint64 zipOffset = out.pos();
    appendFile(out, zipFile.fileName());
    out.write(stampBytes);
    if (out.write(VyxPackageTrailer::encode(qint32(stampBytes.size()), zipOffset)) != VyxPackageTrailer::kSize || !out.flush())
        fail(QStringLiteral("cannot write %1: %2").arg(outPath, out.errorString()));
}

QByteArray VyxPackageBuilder::assemble(const QByteArray &stub, const QByteArray &payload, const QByteArray &stamp)
{
    return stub + payload + stamp + VyxPackageTrailer::encode(qint32(stamp.size()), stub.size());
}
