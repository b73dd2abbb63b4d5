/*
 * Reduces a browser's suggested path to a bare file name: "C:\dl\a.mp4" gives "a.mp4", and "dl/"
 * gives "video.mp4".
 */
#include "player/desktop_download_offer.h"

DesktopDownloadOffer DesktopDownloadOffer::fromBrowser(const QString &url, const QString &cookies, const QString &suggestedPath)
{
    QString path = suggestedPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString name = path.section(QLatin1Char('/'), -1);
    if (name.isEmpty())
        name = QStringLiteral("video.mp4");
    return {url, cookies, name};
}
