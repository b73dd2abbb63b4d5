#pragma once

#include "data/db/watch_position.h"
#include "data/downloads/download_entry.h"
#include "data/downloads/movie_download_manager.h"
#include "data/dto/movie_dto.h"
#include "ui/components/screen_controller.h"
#include "player/desktop_download_offer.h"
#include "player/episode_links.h"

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

class AppDatabase;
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
class PlayerController : public ScreenController {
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
    Q_PROPERTY(QString resumeMessage READ resumeMessage NOTIFY resumeChanged)
    Q_PROPERTY(bool nextOfferActive READ nextOfferActive NOTIFY nextOfferChanged)
    Q_PROPERTY(QString nextOfferText READ nextOfferText NOTIFY nextOfferChanged)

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

    /// The item the page plays: film (collapse id), season and episode ('' for none).
    struct Item {
        QString collapseId;
        QString season;
        QString episode;
        bool operator==(const Item &) const = default;
    };
    /// What the page's main video reports.
    struct Playback {
        double position = 0;
        double duration = 0;
        bool paused = false;
        bool ended = false;
    };
    struct NextOffer {
        EpisodeLinks::Link link;
        int seconds = 0;
    };

    static constexpr int kWatchedPollMs = 2000;
    static constexpr int kSaveEverySeconds = 10;
    static constexpr int kResumeLeadSeconds = 5;
    static constexpr int kCountdownSeconds = 10;
    static constexpr int kResumeMessageMs = 8000;
    static constexpr int kSeekAttempts = 5;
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
    QString resumeMessage() const { return m_resumeMessage; }
    bool nextOfferActive() const { return m_nextOffer.has_value(); }
    QString nextOfferText() const;
    const std::optional<NextOffer> &nextOffer() const { return m_nextOffer; }
    /// The seek sent to the page for the current item, if any.
    std::optional<double> resumeAt() const { return m_resumeAt; }
    const std::optional<WatchPosition> &lastSaved() const { return m_lastSaved; }
    /// The page's last report for the current item.
    const std::optional<Playback> &playback() const { return m_playback; }

    // Seams for tests and the command line.
    /// Not owned; replaces what setWindow installed for full screen.
    void setWindowSeam(FullScreenWindow *window);
    /// Owned from now on; the default is a QTimer.
    void setTimer(PlayerTimer *timer);
    void setWatchedMarker(WatchedMarker marker) { m_markWatched = std::move(marker); }
    void setSelectedMovie(SelectedMovie selected) { m_selectedMovie = std::move(selected); }
    void setDownloadStarter(DownloadStarter starter) { m_startDownload = std::move(starter); }
    /// Where positions are saved and read; not owned.
    void setPositionDatabase(AppDatabase *database);
    /// Owned from now on; ticks once a second while the next episode is offered.
    void setCountdownTimer(PlayerTimer *timer);
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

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
    /// One report of the page's video for the item of the last page data.
    void handlePlayback(const Playback &playback);
    /// The page's video reached its end.
    Q_INVOKABLE void handleEnded();
    /// Plays the current item from its beginning and hides the resume message.
    Q_INVOKABLE void startOver();
    Q_INVOKABLE void dismissResumeMessage();
    /// "Смотреть": plays the offered episode now.
    Q_INVOKABLE void playNextOffer();
    /// "Отмена": drops the offer and stays.
    Q_INVOKABLE void cancelNextOffer();
    /// Saves the last reported position now (leaving, pausing).
    void saveNow();

    /// A posted value as a record: taken as is, or a text decoded as JSON at most three times.
    static std::optional<QJsonObject> decodeMessage(const QJsonValue &message);
    /// The script that sends one command word to the page.
    static QString commandScript(const QString &word);
    /// The script whose result is the JSON text of the page's player data.
    static QString pageDataScript();
    static QString exitHtmlFullscreenScript();
    /// The film identity of a player record: "collapse_id", else "collapseId".
    static QString collapseIdOf(const QJsonObject &record);
    /// The script whose result is the JSON text of the main video's state, or 'null'.
    static QString playbackScript();
    static QString seekScript(double seconds);
    /// "12:34", or "1:02:03" past an hour.
    static QString clockText(double seconds);
    /// 90 % of the duration or within its last 3 minutes.
    static bool isFinished(double position, double duration);

Q_SIGNALS:
    void urlChanged();
    void stateChanged();
    void windowChanged();
    void leaveRequested();
    /// A transient message at the bottom of the window.
    void snackRequested(const QString &text, int durationMs);
    void resumeChanged();
    void nextOfferChanged();

protected:
    void repositorySet(MainRepository *previous) override;
    void appViewModelSet(AppViewModel *previous) override;
    void downloadManagerSet(MovieDownloadManager *previous) override;

private:
    void sendCommand(const QString &word);
    QCoro::Task<> runCommand(QPointer<DesktopPlayerHandle> handle, QString script);
    QCoro::Task<> startDownload(DesktopDownloadOffer offer);
    bool windowIsFullScreen() const;
    void setOsFullscreen(bool on);
    void setControlsActive(bool on);
    void setAdActive(bool on);
    void restartWatchedPoll();
    void trackItem(const QJsonObject &record);
    void save(double position, double duration);
    void sendScript(const QString &script);
    void setResumeMessage(const QString &text);
    void countdownTick();
    std::optional<MovieDto> filmOf(const QString &collapseId) const;
    /// The item of a downloaded file being played, from the download registry.
    std::optional<QJsonObject> downloadedItem() const;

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
    WatchedMarker m_markWatched;
    SelectedMovie m_selectedMovie;
    DownloadStarter m_startDownload;

    QPointer<AppDatabase> m_positions;
    std::function<qint64()> m_clock;
    PlayerTimer *m_countdownTimer = nullptr;
    std::optional<Item> m_item;
    std::optional<QString> m_voice;
    std::optional<Playback> m_playback;
    std::optional<WatchPosition> m_lastSaved;
    std::optional<double> m_resumeAt;
    int m_seekAttemptsLeft = 0;
    bool m_endHandled = false;
    QString m_resumeMessage;
    std::optional<NextOffer> m_nextOffer;
};
