#pragma once

#include "data/downloads/download_entry.h"
#include "core/request_rules.h"

#include <QCoroTask>
#include <functional>

class CancelToken;

/// One transfer of a download: fetches the entry's address into the partial
/// file "<savePath>.part", continuing it where the server allows, and puts
/// the partial file in the target's place once the whole body arrived.
class DownloadTransfer {
public:
    struct Observer {
        /// The answer was accepted: the count the file continues from and
        /// the expected total (-1 when unknown).
        std::function<void(qint64 count, qint64 expected)> started;
        /// Bytes were written to the partial file.
        std::function<void(qint64 count, qint64 expected, qint64 piece)> received;
        /// False once nobody waits for the transfer any more.
        std::function<bool()> alive;
        /// Free bytes where the target lies; DiskSpace::freeBytes unless set.
        std::function<qint64(const QString &path)> freeSpace;
    };
    enum class Outcome { completed, canceled, abandoned };
    struct Result {
        Outcome outcome = Outcome::abandoned;
        qint64 count = 0;
    };

    /// The file kept beside "<savePath>.part" with what a continuation is
    /// checked against; the transfer and deleting a download remove it.
    static QString metaPath(const QString &savePath);

    /// Throws DownloadHttpError for failures of the HTTP client, StateError
    /// for refused addresses, DiskSpaceError when the file does not fit (before
    /// anything is written) or the disk fills (the partial file stays), and
    /// std::runtime_error for other file errors.
    /// The arguments must outlive the transfer (the caller awaits it at once).
    static QCoro::Task<Result> run(const DownloadEntry &entry, const RequestRules &rules, CancelToken *token,
                                   const Observer &observer);
};
