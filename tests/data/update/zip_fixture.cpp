/*
 * Builds a ZIP archive in memory from a list of entries and returns its bytes. The archive is
 * opened over a growable libzip buffer; entries are added with their compression and Unix mode,
 * zip_close() does the writing, and the finished bytes are read back from the same buffer. The
 * buffer and the entry contents must therefore both outlive zip_close().
 */
#include "zip_fixture.h"

#include <list>
#include <stdexcept>
#include <zip.h>

QByteArray makeZip(const QList<ZipFixtureEntry> &entries)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t *za = zip_open_from_source(buffer, ZIP_TRUNCATE, &err);
    if (!za)
        throw std::runtime_error("zip_open_from_source failed");
    // zip_close() gives up the archive's reference to the buffer; this second one keeps the bytes
    // readable afterwards, until zip_source_free().
    zip_source_keep(buffer);
    std::list<QByteArray> keep; // libzip reads the contents only at zip_close
    for (const auto &e : entries) {
        const QByteArray name = e.name.toUtf8();
        zip_int64_t index = -1;
        if (e.kind == ZipFixtureEntry::Kind::Directory) {
            index = zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            const QByteArray &data = keep.emplace_back(e.content);
            zip_source_t *src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
            index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
        }
        if (index < 0)
            throw std::runtime_error(zip_strerror(za));
        if (e.stored)
            zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0);
        zip_uint32_t mode = e.kind == ZipFixtureEntry::Kind::Symlink ? 0120777
            : e.kind == ZipFixtureEntry::Kind::Directory             ? 040755
            : e.executable                                           ? 0100755
                                                                     : 0100644;
        // Unix modes sit in the upper 16 bits of the external attributes: 0100755 marks a regular
        // executable file, 0120777 a symbolic link, whose content is its target.
        zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    if (zip_close(za) != 0)
        throw std::runtime_error("zip_close failed");
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    QByteArray out(size, Qt::Uninitialized);
    zip_source_read(buffer, out.data(), zip_uint64_t(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}
