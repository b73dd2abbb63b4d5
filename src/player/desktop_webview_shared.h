#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Address tests shared by the web view host; all work on the lower-cased text.

/// A download host marker from the configuration, "video.download.php", or
/// both "download.php" and "link=".
bool isDesktopDownloadHost(const QString &url);
/// Not a download host, and names the player pages host, the guide host,
/// "/embed/" or "video.watch".
bool looksLikeDesktopPlayerPage(const QString &url);
/// RequestRules with these host rules and no exact addresses blocks it.
bool isBlockedDesktopUrl(const QString &url, const QStringList &domains);

/// Text of an application asset ("assets/js/x.js"), or none when unreadable.
std::optional<QString> loadDesktopAsset(const QString &path);
/// Folder that holds the assets (the one that "assets/..." paths resolve in).
/// Empty restores the default: $VYX_ASSETS_DIR, "assets" beside the program,
/// then the source tree's.
void setDesktopAssetRoot(const QString &assetsDir);
QString desktopAssetRoot();
