#pragma once

#include "data/dto/json_readers.h"

/// The offered build ("pcversion/").
struct UpdateCheckResult {
    qint64 version = 0; ///< build number
    std::optional<QString> changelog;
    QString url;
    std::optional<QString> sha256; ///< hexadecimal
    std::optional<QString> signature; ///< base64 Ed25519 signature of the installer

    static UpdateCheckResult fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const UpdateCheckResult &) const = default;
};
