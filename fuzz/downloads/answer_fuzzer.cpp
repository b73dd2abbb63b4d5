// A download's answer headers: status, Content-Range, Content-Length. Never a
// crash, and a plan to append or finish always fits the partial file.
#include "data/downloads/download_answer.h"

#include <QList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Layout: 2 bytes status, 8 bytes offset, 8 bytes known total, then the
    // header values separated by line feeds.
    if (size < 18)
        return 0;
    // The two status bytes, low byte first, fold into 200 to 499, so 206 and 416 come up often:
    // bytes 216 and 0 give 200 + 216 = 416.
    const int status = 200 + (data[0] | data[1] << 8) % 300;
    qint64 offset = 0;
    qint64 known = 0;
    // Both numbers are read high byte first in one pass: bytes 2 to 9 are the offset, bytes 10 to
    // 17 the known total, which may stay negative.
    for (int i = 0; i < 8; ++i) {
        offset = offset << 8 | data[2 + i];
        known = known << 8 | data[10 + i];
    }
    // Adding one before negating keeps the lowest qint64 from overflowing: -1 becomes 0 and the
    // minimum becomes the maximum.
    offset = offset < 0 ? -(offset + 1) : offset;
    const QList<QByteArray> values = QByteArray(reinterpret_cast<const char *>(data + 18), qsizetype(size - 18)).split('\n');
    // split gives at least one element, so the range is present even when empty; a length needs a
    // line feed in the input.
    const std::optional<QByteArray> range = values.size() > 0 ? std::optional(values.at(0)) : std::nullopt;
    const std::optional<QByteArray> length = values.size() > 1 ? std::optional(values.at(1)) : std::nullopt;

    if (range) {
        if (const auto r = DownloadAnswer::parseContentRange(*range)) {
            // Two forms are sound: no range but a total, or an inclusive range whose end lies
            // below the total, as 0 to 9 of 10. A negative total with a range means unknown.
            const bool sound = (r->first < 0 && r->last < 0 && r->total >= 0)
                || (r->first >= 0 && r->last >= r->first && (r->total < 0 || r->last < r->total));
            if (!sound)
                std::abort();
        }
    }
    if (length && DownloadAnswer::parseLength(*length) < -1)
        std::abort();

    const auto plan = DownloadAnswer::plan(status, range, length, offset, known);
    switch (plan.action) {
    case DownloadAnswer::Action::append:
        if (plan.start != offset || offset <= 0 || plan.bodyLength < 1)
            std::abort();
        if (plan.total >= 0 && plan.start + plan.bodyLength > plan.total)
            std::abort();
        if (known > 0 && plan.total >= 0 && plan.total != known)
            std::abort();
        break;
    case DownloadAnswer::Action::finish:
        // Finishing needs a 416 whose total equals the bytes already held.
        if (status != 416 || plan.total != offset || offset <= 0)
            std::abort();
        break;
    case DownloadAnswer::Action::restart:
        if (offset <= 0)
            std::abort();
        break;
    case DownloadAnswer::Action::write:
        if (plan.start != 0)
            std::abort();
        break;
    case DownloadAnswer::Action::fail:
        break;
    }
    return 0;
}
