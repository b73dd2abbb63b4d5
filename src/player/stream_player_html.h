#pragma once

#include <QString>

/// The in-app page that plays one HLS (or plain media) address: hls.js with
/// native fallback, kick-started autoplay, Escape posted to the host.
QString buildInAppStreamPlayerHtml(const QString &url);

/// The hls.js source served inline when no hls.js address is configured: the
/// copy installed by npm. Empty when it cannot be read.
QString localHlsJsSource();
