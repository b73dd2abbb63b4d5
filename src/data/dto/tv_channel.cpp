/*
 * Maps a channel and its guide to and from JSON, tells whether it can be opened and has a guide,
 * and makes copies with a new guide.
 */
#include "data/dto/tv_channel.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kTvChannelFields = std::tuple{
    field("id", &TvChannel::id),
    field("name", &TvChannel::name),
    field("logo", &TvChannel::logo),
    field("url", &TvChannel::url),
    field("online", &TvChannel::online),
    field("tvg-id", &TvChannel::rawTvProgramString),
    field("timeshift", &TvChannel::timeshift),
    field("past", &TvChannel::past),
    field("current", &TvChannel::current),
    field("future", &TvChannel::future),
};

VYX_JSON_RECORD(TvChannel, kTvChannelFields)

bool TvChannel::isOnline() const
{
    // An absent value counts as offline, and so does "True", since the comparison is
    // case-sensitive.
    return online && (*online == u"true" || *online == u"append");
}

bool TvChannel::hasTvProgram() const
{
    // A guide id made only of blanks does not count, but a single programme in any of the three
    // places is enough.
    return (rawTvProgramString && !rawTvProgramString->trimmed().isEmpty()) || !past.isEmpty() || current.has_value()
        || !future.isEmpty();
}

TvChannel TvChannel::copyWithTvProgram(const QList<TvProgram> &newPast, const std::optional<TvProgram> &newCurrent,
                                       const QList<TvProgram> &newFuture, const std::optional<QString> &newRawTvProgramString,
                                       bool clearCurrent) const
{
    TvChannel c = *this;
    // Both lists are replaced even by empty ones, unlike the current programme and the guide id.
    c.past = newPast;
    c.future = newFuture;
    // clearCurrent wins over a given newCurrent. It is needed because an absent newCurrent means
    // keeping the old programme.
    if (clearCurrent)
        c.current.reset();
    else if (newCurrent)
        c.current = newCurrent;
    if (newRawTvProgramString)
        c.rawTvProgramString = newRawTvProgramString;
    return c;
}
