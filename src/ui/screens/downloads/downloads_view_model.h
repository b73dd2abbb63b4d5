#pragma once

#include "ui/components/screen_controller.h"
#include "data/downloads/movie_download_manager.h"
#include "ui/screens/downloads/downloads_list_model.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

/// The downloads screen's controller: follows the download manager's list,
/// and opens, plays, reveals, cancels, deletes and retries its entries.
class DownloadsViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DownloadsListModel *model READ model CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
public:
    /// Shows a file in the system's file manager: the entry's id and its path.
    using Revealer = std::function<void(const QString &id, const QString &path)>;
    /// Progress reaches the rows at most this often.
    static constexpr int kProgressIntervalMs = 250;

    explicit DownloadsViewModel(QObject *parent = nullptr);

    DownloadsListModel *model() { return &m_model; }
    bool empty() const { return m_model.rowCount() == 0; }

    /// Replaces the file manager call (tests see the path instead).
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }

    /// After the first frame: asks the manager to load its registry (once).
    Q_INVOKABLE void start();
    /// Runs one of the row's actions by its key ("open", "watch", "reveal",
    /// "retry", "cancel", "delete").
    Q_INVOKABLE void trigger(const QString &id, const QString &action);
    /// Activating a row opens its film.
    Q_INVOKABLE void activate(const QString &id) { trigger(id, QStringLiteral("open")); }

Q_SIGNALS:
    void emptyChanged();
    /// A transient message for the snack bar.
    void message(const QString &text);

protected:
    void downloadManagerSet(MovieDownloadManager *previous) override;

private:
    void onEntriesChanged();
    void sync();
    QCoro::Task<void> retry(QString id);
    QCoro::Task<void> _load();

    DownloadsListModel m_model;
    Revealer m_revealer;
    QElapsedTimer m_sinceSync;
    QTimer m_pending;
};
