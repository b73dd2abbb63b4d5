// An answer head as a server sends it (redirect hops are read this way).
// Never a crash; what parses is a status of three digits and header names
// without white space, and the head ends exactly where headLength says.
#include "core/response_head.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype length = ResponseHead::length(input);
    if (length < 0 || length > input.size())
        std::abort();
    const auto head = ResponseHead::parse(length > 0 ? input.left(length) : input);
    if (!head)
        return 0;
    if (head->status < 100 || head->status > 999)
        std::abort();
    for (const auto &[name, value] : head->headers) {
        if (name.isEmpty() || name.contains(' ') || name.contains(':') || name.contains('\n') || value.contains('\n'))
            std::abort();
    }
    return 0;
}
