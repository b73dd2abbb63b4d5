/*
 * Maps "qrpic" and "qrlink" to a record filled by position, so the member order in the struct
 * matters.
 */
#include "data/dto/registration_info.h"

using namespace lenient;

RegistrationInfo RegistrationInfo::fromJson(JsonValue map)
{
    return RegistrationInfo{_strOr(_at(map, "qrpic")), _strOr(_at(map, "qrlink"))};
}

Json RegistrationInfo::toJson() const
{
    return Json{{"qrpic", toJsonValue(qrpic)}, {"qrlink", toJsonValue(qrlink)}};
}
