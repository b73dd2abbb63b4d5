#pragma once

#include "data/dto/json_readers.h"

/// A live TV stream server of the service configuration.
struct TvServer {
    qint64 id = 0;
    QString name = QStringLiteral("???");
    QString domain;

    static TvServer fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const TvServer &) const = default;
};
