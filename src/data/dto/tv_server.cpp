/*
 * Reads a stream server whose id may come as "_id" or "id", and writes it back as "_id".
 */
#include "data/dto/tv_server.h"

using namespace lenient;

TvServer TvServer::fromJson(JsonValue map)
{
    TvServer s;
    s.id = _intOr(_pick(map, {"_id", "id"}));
    s.name = _strOr(_at(map, "name"), QStringLiteral("???"));
    s.domain = _strOr(_at(map, "domain"));
    return s;
}

Json TvServer::toJson() const
{
    return Json{{"_id", id}, {"name", toJsonValue(name)}, {"domain", toJsonValue(domain)}};
}
