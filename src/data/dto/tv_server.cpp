/*
 * Maps a TV server to and from JSON, accepting its id under "_id" or "id".
 */
#include "data/dto/tv_server.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kTvServerFields = std::tuple{
    field({"_id", "id"}, &TvServer::id),
    field("name", &TvServer::name),
    field("domain", &TvServer::domain),
};

VYX_JSON_RECORD(TvServer, kTvServerFields)
