/*
 * Ties the two QR code texts of the registration answer to JSON keys of the same names.
 */
#include "data/dto/registration_info.h"

#include "data/dto/json_fields.h"

using namespace jsonfields;

constexpr auto kRegistrationInfoFields =
    std::tuple{field("qrpic", &RegistrationInfo::qrpic), field("qrlink", &RegistrationInfo::qrlink)};

VYX_JSON_RECORD(RegistrationInfo, kRegistrationInfoFields)
