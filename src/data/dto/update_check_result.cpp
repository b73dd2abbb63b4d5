/*
 * Maps the offered build to and from JSON. Checksum and signature are optional texts, so code
 * using them has to handle their absence.
 */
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

VYX_JSON_RECORD(UpdateCheckResult, kUpdateCheckResultFields)
