// The stream address template: never a crash, and one pass over it: the
// result is never longer than the template with every placeholder holding
// the longest value.
#include "player/tv_url_utils.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Template, server, TV token and user token separated by NUL bytes.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QString urlTemplate = QString::fromUtf8(parts.value(0));
    TvStreamContext context;
    if (parts.size() > 1)
        context.server = TvServer{35, QStringLiteral("s"), QString::fromUtf8(parts.at(1))};
    context.tvToken = QString::fromUtf8(parts.value(2));
    context.userToken = QString::fromUtf8(parts.value(3));
    context.nowMs = 1'800'000'000'000;

    const QString out = substituteTvPlaceholders(urlTemplate, context);
    const qsizetype longest =
        std::max({context.server ? context.server->domain.size() : 0, context.tvToken.size(), context.userToken.size()});
    if (out.size() > urlTemplate.size() * std::max<qsizetype>(1, longest))
        std::abort();
    const QString url = formatTvStreamUrl(QString::fromUtf8(parts.value(4)), context, urlTemplate, qint64(size) - 500);
    (void)tvUrlHasUnresolvedPlaceholders(url);
    return 0;
}
