#include "data/dto/tv_channel.h"

using namespace lenient;

TvChannel TvChannel::fromJson(JsonValue map)
{
    TvChannel c;
    c.id = _intOr(_at(map, "id"));
    c.name = _strOr(_at(map, "name"));
    c.logo = _strOr(_at(map, "logo"));
    c.url = _strOr(_at(map, "url"));
    c.online = _str(_at(map, "online"));
    c.rawTvProgramString = _str(_at(map, "tvg-id"));
    c.timeshift = _bool(_at(map, "timeshift"));
    c.past = readList<TvProgram>(_at(map, "past"));
    const JsonValue current = _at(map, "current");
    if (!current.isNull())
        c.current = TvProgram::fromJson(_map(current));
    c.future = readList<TvProgram>(_at(map, "future"));
    return c;
}

Json TvChannel::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["name"] = toJsonValue(name);
    j["logo"] = toJsonValue(logo);
    j["url"] = toJsonValue(url);
    j["online"] = toJsonValue(online);
    j["tvg-id"] = toJsonValue(rawTvProgramString);
    j["timeshift"] = timeshift;
    j["past"] = writeList(past);
    j["current"] = current ? current->toJson() : Json();
    j["future"] = writeList(future);
    return j;
}

bool TvChannel::isOnline() const
{
    return online && (*online == u"true" || *online == u"append");
}

bool TvChannel::hasTvProgram() const
{
    return (rawTvProgramString && !rawTvProgramString->trimmed().isEmpty()) || !past.isEmpty() || current.has_value()
        || !future.isEmpty();
}

TvChannel TvChannel::copyWithTvProgram(const QList<TvProgram> &newPast, const std::optional<TvProgram> &newCurrent,
                                       const QList<TvProgram> &newFuture, const std::optional<QString> &newRawTvProgramString,
                                       bool clearCurrent) const
{
    TvChannel c = *this;
    c.past = newPast;
    c.future = newFuture;
    if (clearCurrent)
        c.current.reset();
    else if (newCurrent)
        c.current = newCurrent;
    if (newRawTvProgramString)
        c.rawTvProgramString = newRawTvProgramString;
    return c;
}
