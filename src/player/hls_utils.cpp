/*
 * Searches the whole text, so ".m3u8" inside a query also counts.
 */
#include "player/hls_utils.h"

bool isHlsUrl(const QString &url)
{
    return url.contains(QLatin1String(".m3u8"), Qt::CaseInsensitive);
}
