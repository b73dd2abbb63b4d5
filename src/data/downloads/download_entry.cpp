/*
 * Converts download records to and from the registry's JSON text and derives the values shown for
 * them. Encoding goes from encodeList through toJson, decoding from decodeList through fromJson,
 * where small helpers decide how missing, null or oddly typed members are read. Statuses are
 * stored by name and times as local text, so downloadStatusName and downloadStatusFromName, like
 * formatTime and parseTime, must stay inverse to each other. The functions keep no state between
 * calls, but several read the current time.
 */
#include "data/downloads/download_entry.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The list downloadStatusFromName searches. A status added to the enum must be added here and in
// downloadStatusName, or its stored name is not recognised and fromJson reads it as failed.
constexpr DownloadStatus kStatuses[] = {DownloadStatus::downloading, DownloadStatus::completed, DownloadStatus::failed,
                                        DownloadStatus::canceled, DownloadStatus::queued};

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

std::string s(const QString &text)
{
    return text.toStdString();
}

// A missing value is written as null, so the key stays in the object.
nlohmann::ordered_json optionalText(const std::optional<QString> &value)
{
    return value ? nlohmann::ordered_json(s(*value)) : nlohmann::ordered_json(nullptr);
}

// A JSON value as text; a number keeps its decimal form.
QString textOf(const nlohmann::json &v)
{
    if (v.is_string())
        return q(v.get<std::string>());
    return q(v.dump());
}

// Treats a null member like an absent one. The pointer refers into the object and is valid only as
// long as that object lives unchanged.
const nlohmann::json *member(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Despite the name, a missing member is not an error: it reads as empty text.
QString requiredText(const nlohmann::json &object, const char *key)
{
    const auto *v = member(object, key);
    return v ? textOf(*v) : QString();
}

std::optional<QString> optionalTextOf(const nlohmann::json &object, const char *key)
{
    const auto *v = member(object, key);
    if (!v)
        return std::nullopt;
    return textOf(*v);
}

qint64 integerOf(const nlohmann::json &object, const char *key)
{
    const auto *v = member(object, key);
    if (!v)
        return 0;
    if (v->is_number_integer())
        return v->get<qint64>();
    // Accepts a count written as a decimal and drops its fraction: 12.9 becomes 12.
    if (v->is_number_float())
        return static_cast<qint64>(std::trunc(v->get<double>()));
    throw std::runtime_error(std::string("type '") + v->type_name() + "' is not a subtype of type 'num' for \"" + key + "\"");
}

double numberOf(const nlohmann::json &object, const char *key)
{
    const auto *v = member(object, key);
    if (!v)
        return 0;
    if (v->is_number())
        return v->get<double>();
    throw std::runtime_error(std::string("type '") + v->type_name() + "' is not a subtype of type 'num' for \"" + key + "\"");
}

// A time that is absent, not a string or unparseable becomes the moment of reading, so the entry
// always gets a valid time.
QDateTime timeOf(const nlohmann::json &object, const char *key)
{
    const auto *v = member(object, key);
    if (v && v->is_string()) {
        if (auto t = DownloadEntry::parseTime(q(v->get<std::string>())))
            return *t;
    }
    return QDateTime::currentDateTime();
}

} // namespace

QString downloadStatusName(DownloadStatus status)
{
    switch (status) {
    case DownloadStatus::downloading:
        return QStringLiteral("downloading");
    case DownloadStatus::completed:
        return QStringLiteral("completed");
    case DownloadStatus::failed:
        return QStringLiteral("failed");
    case DownloadStatus::canceled:
        return QStringLiteral("canceled");
    case DownloadStatus::queued:
        return QStringLiteral("queued");
    }
    return QString();
}

std::optional<DownloadStatus> downloadStatusFromName(const QString &name)
{
    for (auto status : kStatuses) {
        if (downloadStatusName(status) == name)
            return status;
    }
    return std::nullopt;
}

QString DownloadEntry::makeId(const QString &movieId, const QString &voice, const std::optional<QString> &season,
                              const std::optional<QString> &episode)
{
    // Empty pieces keep the positions fixed: film 12 with voice A and no season or episode gives
    // "12|A||".
    return QStringList{movieId, voice, season.value_or(QString()), episode.value_or(QString())}.join(QLatin1Char('|'));
}

DownloadEntry DownloadEntry::copyWith(const Changes &changes) const
{
    DownloadEntry next = *this;
    if (changes.status)
        next.status = *changes.status;
    if (changes.bytesReceived)
        next.bytesReceived = *changes.bytesReceived;
    if (changes.totalBytes)
        next.totalBytes = *changes.totalBytes;
    if (changes.speedBps)
        next.speedBps = *changes.speedBps;
    // Clearing wins over a new error given in the same changes. The separate flag is needed
    // because an empty error here means "leave as it is".
    if (changes.clearError)
        next.error.reset();
    else if (changes.error)
        next.error = changes.error;
    // Stamped even when no field changes, so a copy can compare unequal to its source.
    next.updatedAt = QDateTime::currentDateTime();
    return next;
}

std::optional<double> DownloadEntry::progress() const
{
    // Zero is the default for an unknown total; stopping here also avoids dividing by it.
    if (totalBytes <= 0)
        return std::nullopt;
    return std::clamp(static_cast<double>(bytesReceived) / static_cast<double>(totalBytes), 0.0, 1.0);
}

std::optional<int> DownloadEntry::progressPercent() const
{
    const auto p = progress();
    if (!p)
        return std::nullopt;
    // Rounds to the nearest percent, so 996 of 1000 bytes already shows 100. Completion must be
    // taken from the status, not from this number.
    return static_cast<int>(std::lround(*p * 100.0));
}

QString DownloadEntry::displaySubtitle() const
{
    QStringList parts{voice};
    // A season without an episode, or the reverse, leaves just the voice.
    if (season && episode)
        parts << QStringLiteral("S%1 E%2").arg(*season, *episode);
    return parts.join(QStringLiteral(" · "));
}

DownloadVoiceState DownloadEntry::voiceState(const std::optional<DownloadEntry> &entry)
{
    if (!entry)
        return DownloadVoiceState::available;
    switch (entry->status) {
    case DownloadStatus::downloading:
    case DownloadStatus::queued:
        return DownloadVoiceState::inProgress;
    case DownloadStatus::completed:
        return DownloadVoiceState::downloaded;
    // A failed or canceled download is offered again like one never started. The unavailable state
    // is not produced here, as the registry can't tell it.
    case DownloadStatus::failed:
    case DownloadStatus::canceled:
        break;
    }
    return DownloadVoiceState::available;
}

QString DownloadEntry::formatTime(const QDateTime &time)
{
    // QDateTime holds milliseconds only, so the microsecond digits are
    // always zero and therefore never written.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> DownloadEntry::parseTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Text without a zone, as formatTime writes it, is taken as local time; text with "Z" or an
    // offset is converted to local time below.
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    return dt.toLocalTime();
}

nlohmann::ordered_json DownloadEntry::toJson() const
{
    // The ordered type keeps the members in the order they are assigned below, so the stored text
    // has a stable layout.
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["id"] = s(id);
    o["movieId"] = s(movieId);
    o["movieTitle"] = s(movieTitle);
    o["poster"] = optionalText(poster);
    o["voice"] = s(voice);
    o["season"] = optionalText(season);
    o["episode"] = optionalText(episode);
    o["url"] = s(url);
    o["savePath"] = s(savePath);
    o["referer"] = optionalText(referer);
    // The cookie lives only as long as the running transfer; never stored.
    o["cookie"] = nullptr;
    o["status"] = s(downloadStatusName(status));
    o["bytesReceived"] = bytesReceived;
    o["totalBytes"] = totalBytes;
    o["speedBps"] = speedBps;
    o["error"] = optionalText(error);
    o["updatedAt"] = s(formatTime(updatedAt));
    o["createdAt"] = s(formatTime(createdAt));
    return o;
}

DownloadEntry DownloadEntry::fromJson(const nlohmann::json &object)
{
    DownloadEntry e;
    e.id = requiredText(object, "id");
    e.movieId = requiredText(object, "movieId");
    e.movieTitle = requiredText(object, "movieTitle");
    e.poster = optionalTextOf(object, "poster");
    e.voice = requiredText(object, "voice");
    e.season = optionalTextOf(object, "season");
    e.episode = optionalTextOf(object, "episode");
    e.url = requiredText(object, "url");
    e.savePath = requiredText(object, "savePath");
    e.referer = optionalTextOf(object, "referer");
    // Null, as toJson writes it, reads as none; a cookie present in the text is still taken over.
    e.cookie = optionalTextOf(object, "cookie");
    // A missing, non-text or unknown status becomes failed rather than the struct's default of
    // downloading, which would claim a transfer is running.
    e.status = DownloadStatus::failed;
    if (const auto *v = member(object, "status"); v && v->is_string())
        e.status = downloadStatusFromName(q(v->get<std::string>())).value_or(DownloadStatus::failed);
    e.bytesReceived = integerOf(object, "bytesReceived");
    e.totalBytes = integerOf(object, "totalBytes");
    e.speedBps = numberOf(object, "speedBps");
    e.error = optionalTextOf(object, "error");
    e.updatedAt = timeOf(object, "updatedAt");
    e.createdAt = timeOf(object, "createdAt");
    return e;
}

QByteArray DownloadEntry::encodeList(const QList<DownloadEntry> &entries)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &e : entries)
        list.push_back(e.toJson());
    // Invalid UTF-8 is replaced by the substitution character instead of making dump throw, so one
    // bad string can't block saving the list. Non-ASCII letters are written as they are, not
    // escaped.
    return QByteArray::fromStdString(list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

QList<DownloadEntry> DownloadEntry::decodeList(const QByteArray &text)
{
    // Parses into the unordered type, as members are looked up by key and their order doesn't
    // matter.
    const auto doc = nlohmann::json::parse(text.constData(), text.constData() + text.size());
    QList<DownloadEntry> out;
    if (!doc.is_array())
        return out;
    for (const auto &element : doc) {
        // Entries keep the order of the array; nothing is sorted or checked for duplicate ids
        // here.
        if (element.is_object())
            out.append(fromJson(element));
    }
    return out;
}
