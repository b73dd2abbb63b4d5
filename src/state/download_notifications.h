#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

class DesktopNotifier;
class MovieDownloadManager;

/// Tells the desktop when a download finished or failed: one notification
/// per download, one per season when its last episode ends, none while the
/// user already looks at the downloads screen. A click on one asks for the
/// downloads screen.
class DownloadNotifications : public QObject {
    Q_OBJECT
public:
    /// True while the window has the focus and shows the downloads screen.
    using Watching = std::function<bool()>;

    DownloadNotifications(MovieDownloadManager *manager, DesktopNotifier *notifier, QObject *parent = nullptr);

    void setWatching(Watching watching) { m_watching = std::move(watching); }

Q_SIGNALS:
    void openDownloadsRequested();

private:
    struct Season {
        QString title;
        QString season;
        QSet<QString> waiting;
        int completed = 0;
        int failed = 0;
    };
    void onSeasonStarted(const QString &title, const QString &season, const QStringList &ids);
    void onTransferFinished(const QString &id);
    void post(const QString &title, const QString &body);

    QPointer<MovieDownloadManager> m_manager;
    QPointer<DesktopNotifier> m_notifier;
    Watching m_watching;
    QList<Season> m_seasons;
    QSet<uint> m_posted;
};
