/*
 * Builds demo update packages wholly in memory. build() picks an executable stub and a file list
 * for the platform, has zipOf() pack the files, and joins stub, archive, stamp and trailer in that
 * order. The trailer comes last and holds the stamp's length and the archive's offset, so a reader
 * can find the other parts from the end of the file. The methods share no state; a failure in
 * zipOf() travels up as an empty array with the message in error.
 */
#include "update_package.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QPair>
#include <QtEndian>

#include <zip.h>

#include <cstring>

namespace {

// Two decimal digits each for the last two parts: 20600 gives 2, then 206 % 100 = 6, then 0, so
// "2.6.0".
QByteArray versionText(int build)
{
    return QByteArray::number(build / 10000) + '.' + QByteArray::number(build / 100 % 100) + '.'
        + QByteArray::number(build % 100);
}

// A name ending in a slash stands for a folder, and its data is ignored.
struct PackageFile {
    QByteArray name;
    QByteArray data;
    bool executable = false;
};

// Builds a ZIP archive in memory; libzip keeps the buffers until zip_close.
QByteArray zipOf(const QList<PackageFile> &files, QString *error)
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *target = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (!target) {
        *error = QStringLiteral("zip: no buffer");
        return {};
    }
    // The archive takes over one reference to the buffer and drops it when closed. This second one
    // keeps the buffer alive so that the finished bytes can be read afterwards.
    zip_source_keep(target);
    zip_t *archive = zip_open_from_source(target, ZIP_TRUNCATE, &zerr);
    if (!archive) {
        zip_source_free(target);
        *error = QStringLiteral("zip: cannot open buffer");
        return {};
    }
    for (const auto &[name, data, executable] : files) {
        if (name.endsWith('/')) {
            zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The final 0 tells libzip not to free the bytes. They belong to files, which must stay
        // unchanged until zip_close() reads them.
        zip_source_t *src = zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = src ? zip_file_add(archive, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index >= 0) {
            // Unix modes, so that the programs stay executable when unpacked.
            const zip_uint32_t mode = 0100000 | (executable ? 0755 : 0644);
            // The Unix mode sits in the upper 16 bits of the attributes: 0100755 is 0x81ED, stored
            // as 0x81ED0000.
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
        }
        if (index < 0) {
            // zip_file_add() takes over the source only when it succeeds, so after a failure it is
            // still ours to free.
            zip_source_free(src);
            zip_discard(archive);
            zip_source_free(target);
            *error = QStringLiteral("zip: cannot add ") + QString::fromUtf8(name);
            return {};
        }
    }
    if (zip_close(archive) < 0) {
        // A failed zip_close() leaves the archive open, so it has to be discarded by hand.
        zip_discard(archive);
        zip_source_free(target);
        *error = QStringLiteral("zip: close failed");
        return {};
    }
    QByteArray out;
    if (zip_source_open(target) == 0) {
        // The size is found by seeking to the end; without the seek back the read would start
        // there and give nothing.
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
    return build(buildNumber, Platform::Windows, error);
}

UpdatePackage::Platform UpdatePackage::platformOf(const QByteArray &header)
{
    // Case and outer spaces don't matter, and an unknown name counts as Windows too.
    return header.trimmed().toLower() == "linux" ? Platform::Linux : Platform::Windows;
}

QString UpdatePackage::suffix(Platform platform)
{
    return platform == Platform::Linux ? QStringLiteral("-linux") : QString();
}

QByteArray UpdatePackage::elfStub()
{
    // Zero filling matters: header fields that are not written below, such as the section table's
    // offset, must read as 0.
    QByteArray elf(64 + 56, '\0');
    char *h = elf.data();
    const char ident[] = {'\x7f', 'E', 'L', 'F', 2 /* 64-bit */, 1 /* little-endian */, 1 /* version */};
    memcpy(h, ident, sizeof ident);
    constexpr quint64 base = 0x400000;
    // One segment maps the file from its first byte, headers included, so the code behind 64 + 56
    // header bytes starts at 0x400078. With its 9 bytes of code the program is 129 bytes long.
    constexpr quint64 entry = base + 64 + 56;
    qToLittleEndian<quint16>(2, h + 16); // executable
    qToLittleEndian<quint16>(0x3e, h + 18); // x86-64
    qToLittleEndian<quint32>(1, h + 20);
    qToLittleEndian<quint64>(entry, h + 24);
    qToLittleEndian<quint64>(64, h + 32); // program headers follow the file header
    qToLittleEndian<quint16>(64, h + 52);
    qToLittleEndian<quint16>(56, h + 54);
    qToLittleEndian<quint16>(1, h + 56);
    // mov eax, 60 (exit); xor edi, edi; syscall
    const QByteArray code = QByteArray::fromHex("b83c00000031ff0f05");
    const quint64 size = quint64(elf.size() + code.size());
    char *ph = h + 64;
    qToLittleEndian<quint32>(1, ph); // loadable
    qToLittleEndian<quint32>(5, ph + 4); // read and execute
    // File offset 0 and address 0x400000 must agree modulo the alignment of 0x1000 given below, or
    // the kernel refuses to load the segment.
    qToLittleEndian<quint64>(0, ph + 8);
    qToLittleEndian<quint64>(base, ph + 16);
    qToLittleEndian<quint64>(base, ph + 24);
    qToLittleEndian<quint64>(size, ph + 32);
    qToLittleEndian<quint64>(size, ph + 40);
    qToLittleEndian<quint64>(0x1000, ph + 48);
    return elf + code;
}

QByteArray UpdatePackage::build(int buildNumber, Platform platform, QString *error)
{
    const QByteArray version = versionText(buildNumber);
    const QByteArray label = version + " (" + QByteArray::number(buildNumber) + ")";
    QByteArray stub;
    QList<PackageFile> files;
    if (platform == Platform::Linux) {
        stub = elfStub();
        // The demo build notes where it was started, so that an installation can be
        // checked, and confirms its start to the update helper as the client does.
        files << PackageFile{"vyx",
                             "#!/bin/sh\n# VYX " + label
                                 + " demo build\n"
                                   "echo \"VYX "
                                 + label
                                 + " started in $(pwd)\" > \"$(dirname \"$0\")/started.txt\"\n"
                                   "[ -n \"$VYX_UPDATE_START_MARKER\" ] && echo $$ > \"$VYX_UPDATE_START_MARKER\"\n"
                                   "exit 0\n",
                             true};
        QFile helper(QStringLiteral(VYX_DEMO_UPDATE_HELPER));
        // A helper that cannot be opened is left out and the package is built without it; that is
        // no error.
        if (helper.open(QIODevice::ReadOnly))
            files << PackageFile{"VYXApplyUpdate", helper.readAll(), true};
    } else {
        // The stub stands in for the installer executable; only its "MZ" start matters.
        stub = "MZ";
        stub += QByteArray(62, '\0');
        stub += "VYX demo installer stub; the application files follow as a ZIP archive.\r\n";
        // Pads the stub to 4096 bytes, so the text above must stay within the 4032 bytes left
        // after the first 64.
        stub += QByteArray(4096 - stub.size(), '\x90');
        files << PackageFile{"vyx.exe", "MZ demo vyx " + label + "\n"}
              << PackageFile{"VYXApplyUpdate.exe", "MZ demo update helper\n"};
    }
    files << PackageFile{"data/", {}} << PackageFile{"data/version.txt", version + '\n'}
          << PackageFile{"README.txt",
                         QStringLiteral("Демо-пакет обновления VYX %1\n").arg(QString::fromLatin1(version)).toUtf8()};
    const QByteArray zip = zipOf(files, error);
    if (zip.isEmpty())
        return {};
    const QByteArray stamp = stampFor(buildNumber).toUtf8();

    QByteArray out = stub;
    // This is 4096 for Windows and 129 for Linux.
    const qint64 zipOffset = out.size();
    out += zip;
    out += stamp;
    char trailer[12];
    // Little-endian on every host: 4 bytes of stamp length, 8 of archive offset, then the
    // 8-character mark, 20 bytes in all. For build 20600 the length is 22.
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
