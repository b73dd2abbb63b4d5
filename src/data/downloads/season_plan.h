#pragma once

#include "data/downloads/download_entry.h"
#include "data/dto/movie_dto.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

/// What downloading one season in one voice adds: an episode per row, named
/// as a single download of it would be, with the reason it is left out
/// when it already is downloaded or on its way.
class SeasonPlan {
public:
    struct Item {
        QString id;
        QString season;
        QString episode;
        QString fileName;
        QString savePath;
        QString url;
        /// None, "downloaded" or "running".
        std::optional<QString> skip;
    };
    /// The file address of an episode's player address in a voice.
    using LinkMaker = std::function<QString(const QString &playerUrl, const std::optional<QString> &voice)>;

    /// The voices the season's episodes offer, in order of first appearance;
    /// the remembered one first when the season offers it.
    static QStringList voices(const MovieDto &movie, const QString &season,
                              const std::optional<QString> &remembered = std::nullopt);

    /// One item per episode of the season that offers the voice and can be
    /// played; registry: the download list as it stands (newest first).
    static QList<Item> plan(const MovieDto &movie, const QString &season, const QString &voice, const QString &folder,
                            const QList<DownloadEntry> &registry, const LinkMaker &link = {});

    /// "downloaded" for a complete entry whose file exists, "running" for one
    /// that is downloading or waiting, else none.
    static std::optional<QString> skipReason(const std::optional<DownloadEntry> &entry);
};
