/*
 * Converts a guide entry to and from JSON, keeping start and stop as text; they are parsed into
 * dates only when start() or stop() is called.
 */
#include "data/dto/tv_program.h"

using namespace lenient;

TvProgram TvProgram::fromJson(JsonValue map)
{
    TvProgram p;
    p.title = _strOr(_at(map, "title"));
    p.startText = _strOr(_at(map, "start"));
    p.stopText = _strOr(_at(map, "stop"));
    p.jumpto = _str(_at(map, "jumpto"));
    return p;
}

Json TvProgram::toJson() const
{
    Json j{{"title", toJsonValue(title)}, {"start", toJsonValue(startText)}, {"stop", toJsonValue(stopText)}};
    if (jumpto)
        j["jumpto"] = toJsonValue(jumpto);
    return j;
}
