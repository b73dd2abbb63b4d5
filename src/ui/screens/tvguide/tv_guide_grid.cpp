#include "ui/screens/tvguide/tv_guide_grid.h"

#include "data/dto/json_readers.h"

#include <algorithm>

namespace TvGuideGrid {

QString stateName(TvGuideCell::State state)
{
    switch (state) {
    case TvGuideCell::State::Past:
        return QStringLiteral("past");
    case TvGuideCell::State::Now:
        return QStringLiteral("now");
    case TvGuideCell::State::Future:
        break;
    }
    return QStringLiteral("future");
}

QList<TvGuideCell> programmes(const TvChannel &channel, qint64 now)
{
    QList<TvProgram> all = channel.past;
    if (channel.current)
        all << *channel.current;
    all << channel.future;
    QList<TvGuideCell> out;
    for (const TvProgram &p : std::as_const(all)) {
        const auto start = p.start();
        const auto stop = p.stop();
        if (!start || !stop)
            continue;
        TvGuideCell c;
        c.title = p.title;
        c.programStart = c.start = start->toSecsSinceEpoch();
        c.programEnd = c.end = stop->toSecsSinceEpoch();
        if (c.end <= c.start)
            continue;
        out << c;
    }
    std::stable_sort(out.begin(), out.end(), [](const TvGuideCell &a, const TvGuideCell &b) { return a.start < b.start; });
    QList<TvGuideCell> kept;
    for (TvGuideCell c : std::as_const(out)) {
        // Guides do overlap; a row must not.
        if (!kept.isEmpty() && c.start < kept.last().end)
            c.start = kept.last().end;
        if (c.end <= c.start)
            continue;
        c.state =
            c.end <= now ? TvGuideCell::State::Past : (c.start <= now ? TvGuideCell::State::Now : TvGuideCell::State::Future);
        c.catchup = channel.timeshift && c.state == TvGuideCell::State::Past;
        kept << c;
    }
    return kept;
}

QList<TvGuideCell> cells(const TvChannel &channel, qint64 now, qint64 from, qint64 to)
{
    QList<TvGuideCell> out;
    for (TvGuideCell c : programmes(channel, now)) {
        if (c.end <= from || c.start >= to)
            continue;
        c.start = qMax(c.start, from);
        c.end = qMin(c.end, to);
        out << c;
    }
    return out;
}

QString rowJson(const TvChannel &channel, qint64 now, qint64 from, qint64 to)
{
    Json list = Json::array();
    for (const TvGuideCell &c : cells(channel, now, from, to))
        list.push_back(Json{{"title", c.title.toStdString()},
                            {"start", c.start},
                            {"end", c.end},
                            {"state", stateName(c.state).toStdString()},
                            {"catchup", c.catchup}});
    return jsonText(Json{{"id", channel.id}, {"name", channel.name.toStdString()}, {"cells", list}});
}

QList<qint64> marks(qint64 from, qint64 to)
{
    QList<qint64> out;
    qint64 t = from - (((from % kMarkSeconds) + kMarkSeconds) % kMarkSeconds);
    if (t < from)
        t += kMarkSeconds;
    for (; t < to; t += kMarkSeconds)
        out << t;
    return out;
}

} // namespace TvGuideGrid
