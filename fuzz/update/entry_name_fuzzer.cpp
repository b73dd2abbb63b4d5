// The entry name rule: an accepted name always lands strictly inside the
// destination, with no ".." segment and no link.
#include "data/update/vyx_package_entry_name.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool symlink = data[0] & 1;
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    static const QString dest = QStringLiteral("/fuzz/dest");
    const auto target = VyxPackageEntryName::safeTarget(name, dest, symlink);
    if (!target)
        return 0;
    if (symlink || !target->startsWith(dest + QLatin1Char('/')) || target->size() <= dest.size() + 1
        || target->contains(QLatin1String("/../")) || target->endsWith(QLatin1String("/..")) || name.contains(QLatin1String(".."))
        || name.contains(QLatin1Char(':')))
        std::abort();
    return 0;
}
