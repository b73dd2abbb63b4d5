#pragma once

#include "data/dto/json_readers.h"

/// One torrent offer; each key may also arrive capitalised.
struct TorrentUrl {
    QString link = QStringLiteral("???");
    std::optional<QString> name;
    std::optional<QString> format;
    std::optional<QString> video;
    std::optional<QString> audio;
    std::optional<QString> size;
    std::optional<QString> parser;

    static TorrentUrl fromJson(JsonValue map);
    Json toJson() const;
    /// The info-hash after "btih:" in lower case; none without one.
    static std::optional<QString> hashFromMagnetLink(const QString &link);
    bool operator==(const TorrentUrl &) const = default;
};
