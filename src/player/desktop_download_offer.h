#pragma once

#include <QMetaType>
#include <QString>

/// A file that a page offers for download.
struct DesktopDownloadOffer {
    Q_GADGET
    Q_PROPERTY(QString url MEMBER url CONSTANT)
    Q_PROPERTY(QString cookies MEMBER cookies CONSTANT)
    Q_PROPERTY(QString suggestedFileName MEMBER suggestedFileName CONSTANT)
public:
    QString url;
    QString cookies;
    QString suggestedFileName;

    /// The file name is the last component of the suggested path (backslashes
    /// count as slashes), "video.mp4" when there is none.
    static DesktopDownloadOffer fromBrowser(const QString &url, const QString &cookies, const QString &suggestedPath);
};
Q_DECLARE_METATYPE(DesktopDownloadOffer)
