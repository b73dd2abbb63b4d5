#pragma once

#include "data/dto/json_readers.h"

/// One episode of the franchise-details answer with its player address.
struct PlayerEpisode {
    QString episode = QStringLiteral("?");
    std::optional<QString> iframePoster;
    std::optional<QString> name;
    std::optional<QString> iframeUrl;
    QStringList voices;
    std::optional<QString> releaseWorld;
    std::optional<QString> releaseRu;

    static PlayerEpisode fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const PlayerEpisode &) const = default;
};
