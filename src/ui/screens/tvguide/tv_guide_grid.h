#pragma once

#include "data/dto/tv_channel.h"

#include <QList>
#include <QString>

/// One programme cell of the guide grid, clipped to the window.
struct TvGuideCell {
    enum class State { Past, Now, Future };
    QString title;
    qint64 start = 0; ///< Unix seconds, clipped to the window
    qint64 end = 0;
    qint64 programStart = 0; ///< the programme's own times
    qint64 programEnd = 0;
    State state = State::Future;
    bool catchup = false; ///< a past programme that can be played
    bool operator==(const TvGuideCell &) const = default;
};

/// The arithmetic of the guide grid, free of any screen: the programmes of
/// a channel in time order and the cells a window shows of them.
namespace TvGuideGrid {

constexpr qint64 kLeadSeconds = 30 * 60;
constexpr qint64 kDefaultHours = 3;
constexpr qint64 kMarkSeconds = 30 * 60;

/// Where the window starts for this moment: half an hour before it.
inline qint64 windowStartFor(qint64 now)
{
    return now - kLeadSeconds;
}

/// Past, current and future programmes with readable times, by start; an
/// entry that overlaps the one before it keeps only what follows it.
QList<TvGuideCell> programmes(const TvChannel &channel, qint64 now);
/// The programmes that overlap [from, to), clipped to it.
QList<TvGuideCell> cells(const TvChannel &channel, qint64 now, qint64 from, qint64 to);
/// The JSON line of vyx-cli guide-grid.
QString rowJson(const TvChannel &channel, qint64 now, qint64 from, qint64 to);
QString stateName(TvGuideCell::State state);
/// The times along the top: every 30 minutes inside [from, to).
QList<qint64> marks(qint64 from, qint64 to);

} // namespace TvGuideGrid
