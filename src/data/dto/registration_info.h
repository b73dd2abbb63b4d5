#pragma once

#include "data/dto/json_readers.h"

/// Registration through a QR code ("regkey/").
struct RegistrationInfo {
    QString qrpic;
    QString qrlink;

    static RegistrationInfo fromJson(JsonValue map);
    Json toJson() const;
    bool operator==(const RegistrationInfo &) const = default;
};
