/*
 * Bundles an optional address, blocking rules and callbacks for a browser view; the handle is
 * passed by pointer, so its forward declaration is enough here.
 */
#pragma once

#include "player/desktop_download_offer.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DesktopPlayerHandle;

/// The values a screen gives its browser view.
struct DesktopWebViewParams {
    std::optional<QString> url;
    QStringList blockedDomains;
    QStringList blockedUrls;
    bool fullscreenBridge = false;
    std::function<void(bool)> onHtmlFullscreenChanged;
    std::function<void(DesktopPlayerHandle *)> onControllerReady;
    std::function<void(const DesktopDownloadOffer &)> onDownloadOffer;
};
