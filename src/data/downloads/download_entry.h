#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

/// State of one download; the registry stores it by name. A queued download
/// waits for a free transfer slot.
enum class DownloadStatus { downloading, completed, failed, canceled, queued };

/// What the film page shows for a voice, derived from the registry.
enum class DownloadVoiceState { unavailable, available, inProgress, downloaded };

QString downloadStatusName(DownloadStatus status);
/// The status with that name, or none.
std::optional<DownloadStatus> downloadStatusFromName(const QString &name);

/// The persisted record of one download. An immutable value: changes make a
/// new value with copyWith.
struct DownloadEntry {
    QString id;
    QString movieId;
    QString movieTitle;
    std::optional<QString> poster;
    QString voice;
    std::optional<QString> season;
    std::optional<QString> episode;
    QString url;
    QString savePath;
    std::optional<QString> referer;
    std::optional<QString> cookie;
    DownloadStatus status = DownloadStatus::downloading;
    qint64 bytesReceived = 0;
    qint64 totalBytes = 0;
    double speedBps = 0;
    std::optional<QString> error;
    QDateTime updatedAt = QDateTime::currentDateTime();
    QDateTime createdAt = QDateTime::currentDateTime();

    /// Film, voice, season and episode joined by "|"; a missing season or
    /// episode is an empty piece.
    static QString makeId(const QString &movieId, const QString &voice, const std::optional<QString> &season = std::nullopt,
                          const std::optional<QString> &episode = std::nullopt);

    struct Changes {
        std::optional<DownloadStatus> status = std::nullopt;
        std::optional<qint64> bytesReceived = std::nullopt;
        std::optional<qint64> totalBytes = std::nullopt;
        std::optional<double> speedBps = std::nullopt;
        std::optional<QString> error = std::nullopt;
        bool clearError = false;
    };
    /// A copy with the given values replaced and updatedAt set to now.
    DownloadEntry copyWith(const Changes &changes) const;

    /// bytesReceived / totalBytes limited to 0..1; none without a known total.
    std::optional<double> progress() const;
    std::optional<int> progressPercent() const;
    /// The voice, plus "S<season> E<episode>" when both are present, joined by " · ".
    QString displaySubtitle() const;

    /// The voice state the film page shows for the registry's entry (or none).
    static DownloadVoiceState voiceState(const std::optional<DownloadEntry> &entry);

    nlohmann::ordered_json toJson() const;
    /// Lenient reader; throws std::runtime_error when a byte count or the
    /// speed holds a value of another JSON type than a number.
    static DownloadEntry fromJson(const nlohmann::json &object);
    /// The registry file's text: a compact JSON array, newest first.
    static QByteArray encodeList(const QList<DownloadEntry> &entries);
    /// Reads the registry file's text; anything but an array gives an empty
    /// list and elements that are not objects are skipped. Throws on text
    /// that is not JSON and on the failures of fromJson.
    static QList<DownloadEntry> decodeList(const QByteArray &text);

    /// Local time as "yyyy-MM-ddTHH:mm:ss.mmm", without a zone.
    static QString formatTime(const QDateTime &time);
    /// An ISO 8601 date-time as local time; none when it does not parse.
    static std::optional<QDateTime> parseTime(const QString &text);

    bool operator==(const DownloadEntry &) const = default;
};
