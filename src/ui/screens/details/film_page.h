#pragma once

#include "data/dto/cast_base_dto.h"
#include "data/dto/movie_dto.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

/// What the film page derives from a film record for its synopsis tab and
/// its tab row; shared by the page and `vyx-cli film-page`.
class FilmPage {
public:
    struct Tab {
        QString label;
        bool enabled = false;
    };
    struct Rating {
        QString label;
        QString value; ///< "—" for an absent VYX rating
        std::optional<QString> votes; ///< none when absent
        QString icon; ///< asset path of the source's mark
    };
    struct CrewMember {
        CastBaseDto person;
        QString role;
    };

    static constexpr int kSynopsisTab = 0;
    static constexpr int kVideoTab = 1;
    static constexpr int kTorrentTab = 2;
    static constexpr int kTrailersTab = 3;
    static constexpr int kCommentsTab = 4;

    static QList<Tab> tabs(bool hasVideo, bool hasTorrents, bool hasTrailers);
    /// The VYX chip first, then КП, TMDB and IMDb where the film has them.
    static QList<Rating> ratings(const MovieDto &movie);
    static QString ratingIcon(const QString &label);
    static QStringList tags(const MovieDto &movie);
    /// Year, country and genres, each when present.
    static QStringList facts(const MovieDto &movie);
    /// Duration, premieres and the next episode, each when known.
    static QStringList lines(const MovieDto &movie);
    /// Producer, directors, writers, operator and composer: each person
    /// once, where first met, with the role of the last mention.
    static QList<CrewMember> crew(const MovieDto &movie);
};
