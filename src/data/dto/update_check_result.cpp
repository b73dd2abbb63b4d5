#include "data/dto/update_check_result.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kUpdateCheckResultFields = std::tuple{
    field("version", &UpdateCheckResult::version),
    field("changelog", &UpdateCheckResult::changelog),
    field("url", &UpdateCheckResult::url),
    field("sha256", &UpdateCheckResult::sha256),
    field("signature", &UpdateCheckResult::signature),
};

UpdateCheckResult UpdateCheckResult::fromJson(JsonValue map)
{
    return readFields(map, kUpdateCheckResultFields);
}

Json UpdateCheckResult::toJson() const
{
    return writeFields(*this, kUpdateCheckResultFields);
}
