#pragma once

#include <QString>
#include <optional>

/// Where the viewer stopped in one film or episode. A film without episodes
/// has empty season and episode texts; a position of 0 means finished (or
/// removed from the continue row) while the voice stays remembered.
struct WatchPosition {
    QString collapseId;
    QString season;
    QString episode;
    std::optional<QString> voice;
    double position = 0;
    double duration = 0;
    /// Milliseconds since 1970-01-01 UTC.
    qint64 updated = 0;

    bool operator==(const WatchPosition &) const = default;
};

/// One entry of the continue row: the latest unfinished position of a film
/// with what the home screen shows of the film (empty when it is not cached).
struct ContinueItem {
    WatchPosition at;
    QString movieId;
    QString title;
    std::optional<QString> poster;

    bool operator==(const ContinueItem &) const = default;
    /// Played share of the duration, 0..1.
    double progress() const { return at.duration > 0 ? qBound(0.0, at.position / at.duration, 1.0) : 0.0; }
};
