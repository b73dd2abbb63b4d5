#include "data/dto/update_check_result.h"

using namespace lenient;

UpdateCheckResult UpdateCheckResult::fromJson(JsonValue map)
{
    UpdateCheckResult u;
    u.version = _intOr(_at(map, "version"));
    u.changelog = _str(_at(map, "changelog"));
    u.url = _strOr(_at(map, "url"));
    u.sha256 = _str(_at(map, "sha256"));
    u.signature = _str(_at(map, "signature"));
    return u;
}

Json UpdateCheckResult::toJson() const
{
    return Json{{"version", version},
                {"changelog", toJsonValue(changelog)},
                {"url", toJsonValue(url)},
                {"sha256", toJsonValue(sha256)},
                {"signature", toJsonValue(signature)}};
}
