#pragma once

#include "data/db/typed_feed.h"
#include "data/downloads/movie_download_manager.h"
#include "ui/components/screen_controller.h"
#include "data/dto/comment_dto.h"
#include "data/dto/favorite_dto.h"
#include "data/dto/movie_dto.h"
#include "data/dto/notification_dto.h"
#include "data/dto/watched_part.h"
#include "ui/screens/details/movie_url_item.h"
#include "ui/screens/details/movie_url_rows_model.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

/// State and service traffic of the film page: the film with its full
/// record, favourite, subscription, rating, comments, the watched episodes
/// and the three watch-link lists. The screen creates it, sets the shared
/// objects and calls start(); it never shows anything itself but sets a
/// one-shot message or asks the screen through its signals.
class DetailsViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT

    // The film as shown.
    Q_PROPERTY(bool hasMovie READ hasMovie NOTIFY movieChanged)
    Q_PROPERTY(QString movieId READ movieId NOTIFY movieChanged)
    Q_PROPERTY(QString title READ title NOTIFY movieChanged)
    Q_PROPERTY(QString titleEnglish READ titleEnglish NOTIFY movieChanged)
    Q_PROPERTY(QString poster READ poster NOTIFY movieChanged)
    Q_PROPERTY(QString rating READ rating NOTIFY movieChanged)
    Q_PROPERTY(QString quality READ quality NOTIFY movieChanged)
    Q_PROPERTY(QString season READ season NOTIFY movieChanged)
    Q_PROPERTY(QString series READ series NOTIFY movieChanged)
    Q_PROPERTY(QString description READ description NOTIFY movieChanged)
    Q_PROPERTY(QVariantList ratings READ ratings NOTIFY movieChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY movieChanged)
    Q_PROPERTY(QStringList facts READ facts NOTIFY movieChanged)
    Q_PROPERTY(QStringList lines READ lines NOTIFY movieChanged)
    Q_PROPERTY(QVariantList actors READ actors NOTIFY movieChanged)
    Q_PROPERTY(QVariantList actorsDubbing READ actorsDubbing NOTIFY movieChanged)
    Q_PROPERTY(QVariantList crew READ crew NOTIFY movieChanged)
    Q_PROPERTY(QVariantList sequels READ sequels NOTIFY movieChanged)

    // Page state.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY tabsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY stateChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY stateChanged)
    Q_PROPERTY(bool isSubscribed READ isSubscribed NOTIFY stateChanged)
    Q_PROPERTY(bool torrentWarning READ torrentWarning NOTIFY stateChanged)
    Q_PROPERTY(QVariantList comments READ commentsVariant NOTIFY commentsChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool loginRequested READ loginRequested NOTIFY messageChanged)

    Q_PROPERTY(MovieUrlRowsModel *videoRows READ videoRows CONSTANT)
    Q_PROPERTY(MovieUrlRowsModel *torrentRows READ torrentRows CONSTANT)
    Q_PROPERTY(MovieUrlRowsModel *trailerRows READ trailerRows CONSTANT)

public:
    enum LinkList { Video = 0, Torrents = 1, Trailers = 2 };
    Q_ENUM(LinkList)

    static constexpr const char *kLoginRequired = "login_required";
    static constexpr int kDownloadStartedMs = 4000;
    static constexpr int kTransientMs = 3000;
    using SeasonAndEpisode = std::optional<std::pair<QString, QString>>;
    using UrlOpener = std::function<bool(const QUrl &)>;
    using Clock = std::function<qint64()>;

    explicit DetailsViewModel(QObject *parent = nullptr);
    DetailsViewModel(MainRepository *repository, AppViewModel *appViewModel, Preferences *preferences,
                     MovieDownloadManager *downloadManager, QObject *parent = nullptr);
    ~DetailsViewModel() override;

    /// Where magnet links go; the desktop's URL handler unless set.
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    /// Shows the application state's selected film and loads it; asks for
    /// the service configuration. Later calls do nothing.
    Q_INVOKABLE void start();

    /// Shows movie at once, then its full record, favourite, subscription,
    /// comments and watched episodes.
    QCoro::Task<void> loadMovie(MovieDto movie);
    /// "Повторить" after a failed load: the shown film once more.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleFavorite(int listId = 2);
    QCoro::Task<void> toggleSubscription();
    Q_INVOKABLE void startToggleSubscription();
    QCoro::Task<void> rateMovie(int rating);
    Q_INVOKABLE void startRateMovie(int rating);
    QCoro::Task<void> addComment(QString text);
    Q_INVOKABLE void startAddComment(const QString &text);
    void markWatched(const SeasonAndEpisode &seasonAndEpisode = std::nullopt);
    Q_INVOKABLE void clearMessage();
    /// Stops the watched-parts feed and drops answers still on the way.
    Q_INVOKABLE void dispose();

    /// Builds the watch address, marks the film (and episode) watched and
    /// asks for the player; a refused address becomes a transient message.
    void _playUrl(const QString &url, const std::optional<QString> &voice = std::nullopt,
                  const std::optional<QString> &season = std::nullopt, const std::optional<QString> &episode = std::nullopt);
    void _onTorrentMagnet(const QString &link);
    QCoro::Task<void> _onDownloadAction(MovieUrlItem item);

    /// A related film replaces the page's content.
    Q_INVOKABLE void openSequel(int index);
    /// Chooses a tab; disabled tabs cannot be chosen.
    Q_INVOKABLE bool selectTab(int index);
    /// Choosing a row: open or close a season or episode, play a voice or
    /// trailer, open a torrent.
    Q_INVOKABLE void activateRow(int list, const QString &key);
    Q_INVOKABLE void toggleDescription(int list, const QString &key);
    /// The download control of a voice row.
    Q_INVOKABLE void downloadRow(const QString &key);
    /// "Скачать сезон" on a season row: asks for the voice and the folder
    /// through seasonDownloadRequested, or says why nothing can be fetched.
    Q_INVOKABLE void downloadSeasonRow(const QString &key);
    /// The season dialog's answer.
    Q_INVOKABLE void startSeasonDownload(const QString &season, const QString &voice, const QString &folder);
    /// Adds the season's episodes in that voice that are neither downloaded
    /// nor on their way, into folder; the ids added.
    QCoro::Task<QStringList> downloadSeason(QString season, QString voice, QString folder);
    /// The voices a season offers for download, the remembered one first.
    QStringList seasonVoices(const QString &season) const;
    /// "<Загрузки>/<title> — Сезон <season>".
    QString defaultSeasonFolder(const QString &season) const;
    /// "Удалить" in the "Удалить файл?" dialog.
    Q_INVOKABLE void deleteDownload(const QString &downloadId);
    /// "В плейлист" on a voice row: stores the watch address the row plays,
    /// with its season, episode and voice, as a playlist entry of this film
    /// (once). The outcome is a transient message.
    Q_INVOKABLE void addRowToPlaylist(const QString &key);

    // Film
    const std::optional<MovieDto> &movie() const { return m_movie; }
    bool hasMovie() const { return m_movie.has_value(); }
    QString movieId() const;
    QString title() const;
    QString titleEnglish() const;
    QString poster() const;
    QString rating() const;
    QString quality() const;
    QString season() const;
    QString series() const;
    QString description() const;
    QVariantList ratings() const;
    QStringList tags() const;
    QStringList facts() const;
    QStringList lines() const;
    QVariantList actors() const;
    QVariantList actorsDubbing() const;
    QVariantList crew() const;
    QVariantList sequels() const;

    // State
    QVariantList tabs() const;
    int currentTab() const { return m_currentTab; }
    bool loading() const { return m_loading; }
    QString loadError() const { return m_loadError.value_or(QString()); }
    /// Why the service gave no full record (a cached copy may be shown); empty when it did.
    QString failureText() const { return m_failureText; }
    bool isFavorite() const { return m_isFavorite; }
    const std::optional<FavoriteDto> &favorite() const { return m_favorite; }
    bool isSubscribed() const { return m_isSubscribed; }
    const std::optional<NotificationDto> &subscription() const { return m_subscription; }
    bool torrentWarning() const;
    const QList<CommentDto> &comments() const { return m_comments; }
    QVariantList commentsVariant() const;
    const QList<WatchedPart> &watchedParts() const { return m_watchedParts; }
    QString message() const { return m_message.value_or(QString()); }
    const std::optional<QString> &messageValue() const { return m_message; }
    /// The message asks for an account: the screen suggests signing in instead of showing it.
    bool loginRequested() const { return m_message == QLatin1String(kLoginRequired); }

    const QList<MovieUrlItem> &videoItems() const { return m_videoItems; }
    const QList<MovieUrlItem> &torrentItems() const { return m_torrentItems; }
    const QList<MovieUrlItem> &trailerItems() const { return m_trailerItems; }
    MovieUrlRowsModel *videoRows() { return &m_videoRows; }
    MovieUrlRowsModel *torrentRows() { return &m_torrentRows; }
    MovieUrlRowsModel *trailerRows() { return &m_trailerRows; }
    /// The item behind a row key, or none.
    std::optional<MovieUrlItem> itemAt(int list, const QString &key) const;
    /// "/img/none.webp" on the configuration's main domain; empty without one.
    QString fallbackThumbnail() const;

signals:
    void movieChanged();
    void tabsChanged();
    void stateChanged();
    void commentsChanged();
    void messageChanged();
    /// Open the player with this watch address.
    void playRequested(const QString &address);
    /// Show text at the bottom of the window for durationMs.
    void transientMessage(const QString &text, int durationMs);
    /// Ask for the voice (voices, in order) and the folder of a season download;
    /// the answer goes to startSeasonDownload.
    void seasonDownloadRequested(const QString &season, const QStringList &voices, const QString &folder);
    /// Ask "Удалить файл?" with this text; "Удалить" calls deleteDownload(id).
    void deleteConfirmationRequested(const QString &downloadId, const QString &text);
    /// The last item of a list opened: scroll the page down to show it.
    void revealBelowRequested();
    /// A related film replaced the content: back to the top.
    void scrollToTopRequested();
    /// The load of the current film ended (with or without the full record).
    void loaded();

protected:
    void appViewModelSet(AppViewModel *previous) override;
    void preferencesSet(Preferences *previous) override;
    void downloadManagerSet(MovieDownloadManager *previous) override;

private:
    /// The watch address for a player address, or none after showing why not.
    std::optional<QString> watchAddress(const QString &url, const std::optional<QString> &voice);
    void setMovie(const MovieDto &movie);
    void setMessage(const QString &message);
    void rebuildLists();
    void rebuildRows();
    void subscribeWatchedParts(const QString &movieId);
    QCoro::Task<void> reloadComments();
    QList<MovieUrlItem> *listItems(int list);
    MovieUrlRowsModel *listRows(int list);
    std::optional<QString> userKey() const;
    bool alive(int generation) const { return generation == m_generation; }

    QMetaObject::Connection m_downloadsConnection;
    QMetaObject::Connection m_prefsConnection;
    QMetaObject::Connection m_appConnection;
    UrlOpener m_urlOpener;
    Clock m_clock;
    bool m_started = false;
    // Bumped by every new film and by dispose: answers for an older one are dropped.
    int m_generation = 0;

    std::optional<MovieDto> m_movie;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    QString m_failureText;
    bool m_isFavorite = false;
    std::optional<FavoriteDto> m_favorite;
    bool m_isSubscribed = false;
    std::optional<NotificationDto> m_subscription;
    QList<CommentDto> m_comments;
    QList<WatchedPart> m_watchedParts;
    std::optional<QString> m_message;
    std::unique_ptr<TypedFeed<WatchedPart>> m_watchedFeed;
    int m_currentTab = 0;

    QList<MovieUrlItem> m_videoItems;
    QList<MovieUrlItem> m_torrentItems;
    QList<MovieUrlItem> m_trailerItems;
    // Open and described rows by their place in the tree; kept across rebuilds.
    QHash<QString, bool> m_expanded;
    QHash<QString, bool> m_described;
    /// The voice last played of this film (saved positions), preselected in the voice rows.
    std::optional<QString> m_rememberedVoice;
    MovieUrlRowsModel m_videoRows;
    MovieUrlRowsModel m_torrentRows;
    MovieUrlRowsModel m_trailerRows;
};
