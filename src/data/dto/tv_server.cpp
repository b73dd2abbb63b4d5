#include "data/dto/tv_server.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kTvServerFields = std::tuple{
    field({"_id", "id"}, &TvServer::id),
    field("name", &TvServer::name),
    field("domain", &TvServer::domain),
};

TvServer TvServer::fromJson(JsonValue map)
{
    return readFields(map, kTvServerFields);
}

Json TvServer::toJson() const
{
    return writeFields(*this, kTvServerFields);
}
