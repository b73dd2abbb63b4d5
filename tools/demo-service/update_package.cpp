#include "update_package.h"

#include <QCryptographicHash>
#include <QList>
#include <QPair>
#include <QtEndian>

#include <zip.h>

namespace {

QByteArray versionText(int build)
{
    return QByteArray::number(build / 10000) + '.' + QByteArray::number(build / 100 % 100) + '.'
           + QByteArray::number(build % 100);
}

// Builds a ZIP archive in memory; libzip keeps the buffers until zip_close.
QByteArray zipOf(const QList<QPair<QByteArray, QByteArray>> &files, QString *error)
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!target) {
        *error = QStringLiteral("zip: no buffer");
        return {};
    }
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &zerr);
    if (!archive) {
        zip_source_free(target);
        *error = QStringLiteral("zip: cannot open buffer");
        return {};
    }
    for (const auto &[name, data] : files) {
        if (name.endsWith('/')) {
            zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        zip_source_t *src = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        if (!src || zip_file_add(archive, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(archive);
            zip_source_free(target);
            *error = QStringLiteral("zip: cannot add ") + QString::fromUtf8(name);
            return {};
        }
    }
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        zip_source_free(target);
        *error = QStringLiteral("zip: close failed");
        return {};
    }
    QByteArray out;
    if (zip_source_open(target) == 0) {
        zip_source_seek(target, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(target);
        zip_source_seek(target, 0, SEEK_SET);
        out.resize(qsizetype(size));
        zip_source_read(target, out.data(), zip_uint64_t(size));
        zip_source_close(target);
    }
    zip_source_free(target);
    if (out.isEmpty())
        *error = QStringLiteral("zip: empty archive");
    return out;
}

} // namespace

QString UpdatePackage::stampFor(int buildNumber)
{
    return QStringLiteral("VYX %1 (%2) demo").arg(QString::fromLatin1(versionText(buildNumber))).arg(buildNumber);
}

QByteArray UpdatePackage::build(int buildNumber, QString *error)
{
    // The stub stands in for the installer executable; only its "MZ" start matters.
    QByteArray stub = "MZ";
    stub += QByteArray(62, '\0');
    stub += "VYX demo installer stub; the application files follow as a ZIP archive.\r\n";
    stub += QByteArray(4096 - stub.size(), '\x90');

    const QByteArray version = versionText(buildNumber);
    const QList<QPair<QByteArray, QByteArray>> files = {
        {"vyx.exe", "MZ demo vyx " + version + " (" + QByteArray::number(buildNumber) + ")\n"},
        {"VYXApplyUpdate.exe", "MZ demo update helper\n"},
        {"data/", {}},
        {"data/version.txt", version + '\n'},
        {"README.txt", QStringLiteral("Демо-пакет обновления VYX %1\n").arg(QString::fromLatin1(version)).toUtf8()},
    };
    const QByteArray zip = zipOf(files, error);
    if (zip.isEmpty())
        return {};
    const QByteArray stamp = stampFor(buildNumber).toUtf8();

    QByteArray out = stub;
    const qint64 zipOffset = out.size();
    out += zip;
    out += stamp;
    char trailer[12];
    qToLittleEndian<qint32>(qint32(stamp.size()), trailer);
    qToLittleEndian<qint64>(zipOffset, trailer + 4);
    out.append(trailer, sizeof trailer);
    out += "VYXPKG1\n";
    return out;
}

QByteArray UpdatePackage::sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}
