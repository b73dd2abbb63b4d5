#pragma once

#include <QString>
#include <optional>

/// The catalogue filter values of "content/"; an absent (or empty) value
/// adds no query key.
struct ContentFilters {
    std::optional<QString> search;
    std::optional<QString> year; ///< first year ("from")
    std::optional<QString> toYear; ///< last year ("to")
    std::optional<int> excludeYear; ///< "minYear", sent when 0 or more
    std::optional<QString> country; ///< names joined by ","
    std::optional<QString> genre; ///< names joined by ","
    std::optional<QString> excludeRating; ///< minimum rating text
    std::optional<QString> excludeQuality; ///< "TS" when screen recordings are hidden
    std::optional<bool> originalAudio;
    std::optional<bool> age; ///< child mode

    bool operator==(const ContentFilters &) const = default;
};
