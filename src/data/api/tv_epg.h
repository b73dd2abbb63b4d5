#pragma once

#include "data/dto/tv_channel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QUrl>
#include <optional>

/// Gives a channel the best programme guide available: the service's own, or
/// the secondary guide service's when that has at least as many entries.
class TvEpg {
public:
    /// The three guide lists built from a secondary answer.
    struct Guide {
        std::optional<TvProgram> current;
        QList<TvProgram> future;
        QList<TvProgram> past;
    };

    /// The channel with the chosen, trimmed guide; never fails.
    static QCoro::Task<TvChannel> mergeBest(TvChannel channel);
    /// The channel with the secondary guide, or none (failures are logged).
    static QCoro::Task<std::optional<TvChannel>> _fetchZelmora(TvChannel channel);
    /// The guide of a decoded secondary answer at the moment now; none when
    /// it has no usable entries.
    static std::optional<Guide> buildFromZelmora(const Json &answer, bool timeshift, const QDateTime &now);
    /// The channel's own guide: at most two future entries, and the last past
    /// entry made current when there is none.
    static TvChannel _normalizeGuide(const TvChannel &channel);
    static int _count(const TvChannel &channel);
    /// The secondary guide address of a (trimmed) guide identifier.
    static QUrl zelmoraUrl(const QString &tvgId);
};
