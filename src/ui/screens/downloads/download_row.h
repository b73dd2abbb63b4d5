#pragma once

#include "data/downloads/download_entry.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

/// Where a queued entry waits: its 1-based place and the queue's length.
struct DownloadQueuePlace {
    int position = 0;
    int length = 0;
};

/// What one row of the downloads list shows for an entry: the texts, the
/// progress bar and the row's actions, in the order of its buttons.
struct DownloadRow {
    enum class Action { OpenMovie, Watch, MoveUp, MoveDown, Reveal, Retry, Cancel, Delete };
    enum class Bar { None, Value, Indeterminate };

    QString status; ///< the status line
    QString subtitle; ///< voice, season and episode
    std::optional<QString> error; ///< shown below the status line, in Russian
    Bar bar = Bar::None;
    double progress = 0; ///< 0..1 when bar is Value
    QList<Action> actions;

    using QueuePlace = DownloadQueuePlace;

    static DownloadRow fromEntry(const DownloadEntry &entry, QueuePlace place = {});

    /// A size in B, KB, MB or GB (binary multiples), rounded to the shown places.
    static QString _fmtBytes(qint64 bytes);
    /// A speed as a size per second; "—" for 0.
    static QString _fmtSpeed(double bytesPerSecond);
    static QString statusLine(const DownloadEntry &entry, QueuePlace place = {});

    static QString actionKey(Action action);
    static QString actionTooltip(Action action);
    QStringList actionTooltips() const;

    /// {status, subtitle, error, progress, actions} as vyx-cli prints it.
    nlohmann::ordered_json toJson() const;
};
