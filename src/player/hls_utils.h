#pragma once

#include <QString>

/// True when the address names an HLS playlist (".m3u8" anywhere, any case).
bool isHlsUrl(const QString &url);
