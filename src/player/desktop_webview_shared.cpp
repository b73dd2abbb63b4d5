/*
 * Sorts addresses into download and player pages by looking for text fragments, and finds and
 * reads the application's asset files. The fragments come partly from AppConfig and partly from
 * fixed text. Asset reads look up the root folder anew each time, so a changed override applies to
 * the next read.
 */
#include "player/desktop_webview_shared.h"
#include "vyx_build_paths.h"

#include "core/app_config.h"
#include "core/request_rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString &assetRootOverride()
{
    static QString root;
    return root;
}

} // namespace

bool isDesktopDownloadHost(const QString &url)
{
    const QString u = url.toLower();
    for (const QString &marker : AppConfig::instance().downloadHostFragments) {
        // Every string contains the empty one, so an empty marker would turn each address into a
        // download.
        if (!marker.isEmpty() && u.contains(marker.toLower()))
            return true;
    }
    // "download.php?id=1" alone does not match; "download.php?link=1" does.
    return u.contains(QLatin1String("video.download.php"))
        || (u.contains(QLatin1String("download.php")) && u.contains(QLatin1String("link=")));
}

bool looksLikeDesktopPlayerPage(const QString &url)
{
    // Tested first, because a download address may also contain the player pages host.
    if (isDesktopDownloadHost(url))
        return false;
    const QString u = url.toLower();
    const AppConfig &config = AppConfig::instance();
    return (!config.playerPagesHost.isEmpty() && u.contains(config.playerPagesHost.toLower()))
        || (!config.epgHost.isEmpty() && u.contains(config.epgHost.toLower())) || u.contains(QLatin1String("/embed/"))
        || u.contains(QLatin1String("video.watch"));
}

bool isBlockedDesktopUrl(const QString &url, const QStringList &domains)
{
    return RequestRules(domains, {}).blocks(url);
}

void setDesktopAssetRoot(const QString &assetsDir)
{
    assetRootOverride() = assetsDir;
}

QString desktopAssetRoot()
{
    // The first hit wins. The override and the variable are taken without checking that the folder
    // exists, unlike the two folders below.
    if (!assetRootOverride().isEmpty())
        return assetRootOverride();
    const QString env = qEnvironmentVariable("VYX_ASSETS_DIR");
    if (!env.isEmpty())
        return env;
    // The program's folder is known only once an application object exists; without one the
    // built-in path is used.
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets"));
        if (QFileInfo(beside).isDir())
            return beside;
        const QString installed = QDir(AppConfig::installedDataDir()).filePath(QStringLiteral("assets"));
        if (QFileInfo(installed).isDir())
            return installed;
    }
    return QStringLiteral(VYX_DEFAULT_ASSETS_DIR);
}

std::optional<QString> loadDesktopAsset(const QString &path)
{
    QString relative = path;
    // The root already stands for "assets", so the 7 characters of "assets/" are dropped:
    // "assets/js/x.js" is read as "js/x.js" below the root.
    if (relative.startsWith(QLatin1String("assets/")))
        relative.remove(0, 7);
    QFile file(QDir(desktopAssetRoot()).filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}
