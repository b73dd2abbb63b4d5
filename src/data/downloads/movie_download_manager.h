#pragma once

#include "core/atomic_file.h"
#include "data/downloads/disk_space.h"
#include "data/downloads/download_entry.h"
#include "data/downloads/season_plan.h"
#include "core/request_rules.h"
#include "data/downloads/download_entry.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class CancelToken;
class QLockFile;

/// Downloads film files to paths the user chooses, several at a time, with
/// resume from ".part" files, and keeps the registry "downloads.json".
/// Every change of the list is announced through entriesChanged().
class MovieDownloadManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList entryList READ entryList NOTIFY entriesChanged)
public:
    using RulesProvider = std::function<RequestRules()>;
    /// Asks the user for a target file: suggested file name and the confirm
    /// button's text in, the chosen path or none (dismissed) out.
    using SaveFileChooser = std::function<QCoro::Task<std::optional<QString>>(QString suggestedFileName, QString confirmText)>;

    /// Speed of one transfer over windows of at least half a second.
    struct SpeedSample {
        qint64 windowBytes = 0;
        qint64 windowStartMs = 0;
        qint64 lastEmitMs = 0;
        double bytesPerSecond = 0;

        explicit SpeedSample(qint64 nowMs = 0) : windowStartMs(nowMs), lastEmitMs(nowMs) { }
        void add(qint64 bytes, qint64 nowMs);
    };

    /// Everything startWithSaveDialog takes; season, episode, referer, cookie
    /// and suggestedFileName are optional.
    struct StartRequest {
        QString movieId;
        QString movieTitle;
        std::optional<QString> poster;
        QString url;
        QString voice;
        std::optional<QString> season;
        std::optional<QString> episode;
        std::optional<QString> referer;
        std::optional<QString> cookie;
        std::optional<QString> suggestedFileName;
    };

    /// A season in one voice: every item of the plan that is not skipped is
    /// added into its savePath and waits its turn.
    struct SeasonRequest {
        QString movieId;
        QString movieTitle;
        std::optional<QString> poster;
        QString season;
        QString voice;
        QList<SeasonPlan::Item> items;
        std::optional<QString> referer;
        std::optional<QString> cookie;
    };

    static constexpr int kMinParallel = 1;
    static constexpr int kMaxParallel = 5;
    static constexpr int kDefaultParallel = 2;

    explicit MovieDownloadManager(RulesProvider rulesProvider, QObject *parent = nullptr);
    ~MovieDownloadManager() override;

    void setSaveFileChooser(SaveFileChooser chooser);
    /// At most this many transfers run at once (limited to 1..5); the others
    /// wait as queued and start in queue order as running ones end.
    void setMaxParallel(int count);
    int maxParallel() const { return m_maxParallel; }
    /// Where transfers learn the free space of their target (tests inject one).
    void setFreeSpaceProvider(DiskSpace::Provider provider);
    /// The registry file; AppPaths::downloadsRegistryFile() unless set.
    void setRegistryFile(const QString &path);
    QString registryFile() const;
    /// The failure of the latest registry write, or none when it succeeded.
    std::optional<FileWriteFailure> registryFailure() const { return m_registryFailure; }
    /// The copy of a damaged registry that loading kept aside, once: later
    /// calls give an empty text.
    QString takeDamagedCopy() { return std::exchange(m_damagedCopy, QString()); }

    /// Loads the registry once per process and repairs downloads that were
    /// running when the application ended; later calls return at once.
    /// Throws StateError when another process keeps the registry (after
    /// waiting a few seconds for it); the manager then never writes it.
    QCoro::Task<void> ensureLoaded();

    QList<DownloadEntry> entries() const { return m_entries; }
    /// The entries as maps for QML, newest first.
    QVariantList entryList() const;
    std::optional<DownloadEntry> find(const QString &movieId, const QString &voice,
                                      const std::optional<QString> &season = std::nullopt,
                                      const std::optional<QString> &episode = std::nullopt) const;
    std::optional<DownloadEntry> findById(const QString &id) const;
    /// True while a transfer for the id has not ended or waits in the queue.
    bool isRunning(const QString &id) const { return m_cancelTokens.contains(id) || m_queue.contains(id); }
    /// Transfers under way (not counting queued ones).
    int runningCount() const { return int(m_cancelTokens.size()); }
    /// The ids waiting for a slot, in the order they will start.
    QStringList queue() const { return m_queue; }
    /// 1-based place in the queue; 0 when the id does not wait.
    int queuePosition(const QString &id) const { return int(m_queue.indexOf(id)) + 1; }
    /// Moves a waiting download one place earlier (-1) or later (+1) in the
    /// queue; false when it does not wait or is already at that end.
    bool moveQueued(const QString &id, int delta);

    /// The running or new download, or none when the user dismissed the save
    /// dialog. Throws StateError for an address the rules block.
    QCoro::Task<std::optional<DownloadEntry>> startWithSaveDialog(StartRequest request);
    /// A download offered by a player page; its voice is "player-" and a
    /// stable hash of the address.
    QCoro::Task<std::optional<DownloadEntry>> startExternalUrlWithSaveDialog(QString url, QString movieId, QString movieTitle,
                                                                             std::optional<QString> poster,
                                                                             std::optional<QString> referer,
                                                                             std::optional<QString> cookie,
                                                                             std::optional<QString> suggestedFileName);
    /// Adds the season's episodes that are neither complete nor on their way;
    /// the ids added, in queue order. Throws StateError when the rules block
    /// an address (nothing is added then).
    QCoro::Task<QStringList> startSeason(SeasonRequest request);
    /// Completes when the entry is marked canceled and the registry written.
    QCoro::Task<void> cancel(QString id);
    /// Cancels, deletes the target and partial files and removes the entry.
    QCoro::Task<void> deleteEntry(QString id);
    /// Starts a failed or canceled download again into its own target path,
    /// continuing its partial file where the server allows. False when the id
    /// is unknown, still running or complete; throws StateError when the
    /// rules now block its address.
    QCoro::Task<bool> retry(QString id);
    /// Opens the system's file manager with the target file selected.
    void revealInExplorer(const QString &id);

    static QString _decodeJsUrl(const QString &url);
    static QString _sanitize(const QString &text);
    static QString _suggestedFileName(const QString &title, const QString &voice, const std::optional<QString> &season,
                                      const std::optional<QString> &episode);
    /// The expected size of the whole file, or -1 when the server told none.
    static qint64 _parseTotalBytes(const std::optional<QByteArray> &contentRange, const std::optional<QByteArray> &contentLength,
                                   qint64 resumeOffset, int status);
    /// 32-bit FNV-1a of the UTF-8 text: the same in every run, never negative.
    static quint32 stableHash(const QString &text);

    /// Completes once the registry file holds the list as it stands now.
    QCoro::Task<void> _persist();

Q_SIGNALS:
    void entriesChanged();
    /// A transfer ended, whatever its outcome.
    void transferFinished(const QString &id);
    void registryWritten();
    /// The registry file could not be written (it keeps its old bytes); text for the user.
    void registryWriteFailed(const QString &message);
    /// The episodes of one season were added together (before any started).
    void seasonStarted(const QString &movieTitle, const QString &season, const QStringList &ids);

private:
    QCoro::Task<void> _runDownload(QString id);
    void _upsert(const DownloadEntry &entry);
    /// Replaces the entry with the id (if still listed), notifies and writes.
    void _update(const QString &id, const DownloadEntry::Changes &changes);
    int indexOf(const QString &id) const;
    void persistLater();
    /// Starts queued downloads in order while slots are free.
    void startQueued();

    RulesProvider m_rulesProvider;
    SaveFileChooser m_chooser;
    QString m_registryFile;
    QList<DownloadEntry> m_entries;
    QHash<QString, CancelToken *> m_cancelTokens;
    QHash<QString, SpeedSample> m_speedSamples;
    std::unique_ptr<QLockFile> m_registryLock;
    QString m_lockRefusal;
    std::optional<FileWriteFailure> m_registryFailure;
    QString m_damagedCopy;
    DiskSpace::Provider m_freeSpace;
    QStringList m_queue;
    int m_maxParallel = kDefaultParallel;
    bool m_starting = false;
    bool m_loaded = false;
    bool m_persisting = false;
    quint64 m_persistRequested = 0;
    quint64 m_persistWritten = 0;
};
