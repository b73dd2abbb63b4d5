// The package trailer check: never a crash, and an accepted trailer always
// describes a payload and a stamp that lie inside the file.
#include "core/state_error.h"
#include "data/update/vyx_package_trailer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView file(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArrayView tail = file.size() > VyxPackageTrailer::kSize ? file.last(VyxPackageTrailer::kSize) : file;
    try {
        const auto t = VyxPackageTrailer::parse(tail, file.size());
        const bool sound = t.stampLength >= 1 && t.stampLength <= VyxPackageTrailer::kMaxStampLength && t.zipOffset >= 0
            && t.zipOffset <= t.stampPos && t.stampPos + t.stampLength + VyxPackageTrailer::kSize == file.size();
        if (!sound)
            std::abort();
    } catch (const StateError &) { }
    return 0;
}
