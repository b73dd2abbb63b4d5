#pragma once

#include "data/downloads/download_entry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// One row of the film page's watch-link lists: a season, an episode, a
/// voice-over, a torrent or a trailer. Seasons and episodes hold the rows
/// that open under them.
struct MovieUrlItem {
    enum class Type { season, episode, voice, torrent, trailer };

    Type type = Type::voice;
    std::optional<QString> season; ///< season, episode's season, voice, trailer
    std::optional<QString> episode; ///< episode and voice

    // Episode
    std::optional<QString> thumbnail;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> date;
    bool watched = false;

    // Voice
    std::optional<QString> voice; ///< none: chosen during playback
    DownloadVoiceState downloadState = DownloadVoiceState::unavailable;
    std::optional<QString> downloadFolder;
    std::optional<QString> downloadFileName;
    std::optional<QString> downloadId;
    std::optional<int> downloadPercent; ///< while in progress, when the size is known

    /// Player address of a voice or trailer; the link of a torrent.
    QString url;

    // Torrent; a trailer's name is always set.
    std::optional<QString> name;
    std::optional<QString> format;
    std::optional<QString> video;
    std::optional<QString> audio;
    std::optional<QString> size;

    QList<MovieUrlItem> items;

    /// The row's text exactly as shown.
    QString label() const;
    /// A torrent's further lines (format, video, audio, size that are present).
    QStringList lines() const;
    bool hasDescription() const { return description && !description->trimmed().isEmpty(); }
    /// Seasons and episodes open; the others act.
    bool expandable() const { return type == Type::season || type == Type::episode; }

    static QString typeName(Type type);
    static QString downloadStateName(DownloadVoiceState state);

    bool operator==(const MovieUrlItem &) const = default;
};
