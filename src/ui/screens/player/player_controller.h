#pragma once

#include "data/downloads/download_entry.h"
#include "data/downloads/movie_download_manager.h"
#include "data/dto/movie_dto.h"
#include "data/repository/main_repository.h"
#include "state/app_view_model.h"
#include "player/desktop_download_offer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DesktopPlayerHandle;
class PlayerTimer;
class FullScreenWindow;
class WindowKeyFilter;

/// The film player's behaviour: remote keys become page commands, the page's
/// messages and full screen drive the window's full screen, the page is polled
/// for the episode it plays (recorded as watched), and download offers go to
/// the download engine. It reaches the page through the browser handle, the
/// window through FullScreenWindow and time through PlayerTimer, so it runs
/// without a window.
class PlayerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY urlChanged)
    Q_PROPERTY(QString title READ title NOTIFY urlChanged)
    Q_PROPERTY(bool osFullscreen READ osFullscreen NOTIFY stateChanged)
    Q_PROPERTY(bool controlsActive READ controlsActive NOTIFY stateChanged)
    Q_PROPERTY(bool adActive READ adActive NOTIFY stateChanged)
    Q_PROPERTY(bool watchedPollRunning READ watchedPollRunning NOTIFY stateChanged)
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(MainRepository *repository READ repository WRITE setRepository NOTIFY servicesChanged)
    Q_PROPERTY(AppViewModel *appViewModel READ appViewModel WRITE setAppViewModel NOTIFY servicesChanged)
    Q_PROPERTY(MovieDownloadManager *downloadManager READ downloadManager WRITE setDownloadManager NOTIFY servicesChanged)

public:
    /// What a download offer hands to the download engine.
    struct DownloadRequest {
        std::optional<QString> cookies;
        QString movieId;
        QString title;
        std::optional<QString> poster;
        QString referer;
        QString fileName;
        QString url;
    };
    using SeasonAndEpisode = std::optional<std::pair<QString, QString>>;
    using DownloadStarter = std::function<QCoro::Task<std::optional<DownloadEntry>>(DownloadRequest)>;
    using WatchedMarker = std::function<void(const QString &collapseId, const SeasonAndEpisode &seasonAndEpisode)>;
    using SelectedMovie = std::function<std::optional<MovieDto>()>;

    static constexpr int kWatchedPollMs = 2000;
    static constexpr int kSnackMs = 3000;

    explicit PlayerController(QObject *parent = nullptr);
    ~PlayerController() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    /// False for a missing or blank address.
    bool hasVideo() const;
    QString title() const;
    bool osFullscreen() const { return m_osFullscreen; }
    bool controlsActive() const { return m_controlsActive; }
    bool adActive() const { return m_adActive; }
    bool watchedPollRunning() const;

    // The real window: full screen through its visibility, keys through an event filter.
    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    MainRepository *repository() const { return m_repository; }
    void setRepository(MainRepository *repository);
    AppViewModel *appViewModel() const { return m_appViewModel; }
    void setAppViewModel(AppViewModel *appViewModel);
    MovieDownloadManager *downloadManager() const { return m_downloadManager; }
    void setDownloadManager(MovieDownloadManager *manager);

    // Seams for tests and the command line.
    /// Not owned; replaces what setWindow installed for full screen.
    void setWindowSeam(FullScreenWindow *window);
    /// Owned from now on; the default is a QTimer.
    void setTimer(PlayerTimer *timer);
    void setWatchedMarker(WatchedMarker marker) { m_markWatched = std::move(marker); }
    void setSelectedMovie(SelectedMovie selected) { m_selectedMovie = std::move(selected); }
    void setDownloadStarter(DownloadStarter starter) { m_startDownload = std::move(starter); }

    /// The browser is ready: keep its handle, listen to its messages and start the watched poll.
    Q_INVOKABLE void setHandle(QObject *handle);
    void setHandle(DesktopPlayerHandle *handle);
    /// A key press seen before the rest of the application; true when taken.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat = false);
    Q_INVOKABLE void handleEscape();
    /// Leaves window full screen (without waiting) and asks to go back.
    Q_INVOKABLE void leave();
    Q_INVOKABLE void enterFullscreen();
    Q_INVOKABLE void exitFullscreen();
    Q_INVOKABLE void toggleFullscreen();
    Q_INVOKABLE void htmlFullscreenChanged(bool value);
    /// Takes over the window's state once it is shown; a failure to ask is ignored.
    Q_INVOKABLE void syncFullscreenFlag();
    Q_INVOKABLE void handleDownloadOffer(const QVariant &offer);
    void handleDownloadOffer(const DesktopDownloadOffer &offer);
    /// A message of the top page itself.
    void handleWebMessage(const QJsonValue &message);
    /// A message that came through the frames with these origins (innermost
    /// first; none for the top page's own). Handled only while the top-level
    /// page and every one of those frames are on a trusted host
    /// (BridgePolicy); true when it was handled.
    bool handleBridgeMessage(const QJsonValue &message, const QStringList &frameOrigins);
    /// The top-level page moved (the browser's address feed).
    void setPageUrl(const QString &url) { m_pageUrl = url; }
    /// One watched poll; completes when its page script has answered.
    QCoro::Task<> pollWatched();
    void markFromPlayerData(const QJsonObject &record);

    /// A posted value as a record: taken as is, or a text decoded as JSON at most three times.
    static std::optional<QJsonObject> decodeMessage(const QJsonValue &message);
    /// The script that sends one command word to the page.
    static QString commandScript(const QString &word);
    /// The script whose result is the JSON text of the page's player data.
    static QString pageDataScript();
    static QString exitHtmlFullscreenScript();
    /// The film identity of a player record: "collapse_id", else "collapseId".
    static QString collapseIdOf(const QJsonObject &record);

Q_SIGNALS:
    void urlChanged();
    void stateChanged();
    void windowChanged();
    void servicesChanged();
    void leaveRequested();
    /// A transient message at the bottom of the window.
    void snackRequested(const QString &text, int durationMs);

private:
    void sendCommand(const QString &word);
    QCoro::Task<> runCommand(QPointer<DesktopPlayerHandle> handle, QString script);
    QCoro::Task<> startDownload(DesktopDownloadOffer offer);
    bool windowIsFullScreen() const;
    void setOsFullscreen(bool on);
    void setControlsActive(bool on);
    void setAdActive(bool on);
    void restartWatchedPoll();

    QString m_url;
    /// The top-level page's address as last reported; empty: the watch address.
    QString m_pageUrl;
    /// The film the page reports playing, once its data has been read.
    std::optional<QString> m_playedCollapseId;
    QPointer<DesktopPlayerHandle> m_handle;
    QMetaObject::Connection m_messageSubscription;
    QMetaObject::Connection m_pageUrlSubscription;
    bool m_osFullscreen = false;
    bool m_controlsActive = false;
    bool m_adActive = false;
    PlayerTimer *m_watchedTimer = nullptr;
    std::optional<QString> m_markedCollapseId;
    std::optional<QString> m_markedSeason;
    std::optional<QString> m_markedEpisode;

    QPointer<QWindow> m_window;
    FullScreenWindow *m_ownWindow = nullptr;
    QPointer<FullScreenWindow> m_windowSeam;
    WindowKeyFilter *m_keyFilter = nullptr;
    QPointer<MainRepository> m_repository;
    QPointer<AppViewModel> m_appViewModel;
    QPointer<MovieDownloadManager> m_downloadManager;
    WatchedMarker m_markWatched;
    SelectedMovie m_selectedMovie;
    DownloadStarter m_startDownload;
};
