#pragma once

#include <QString>

/// The device's stable random identifier ("~/.vyx/device_id.txt") and its
/// display name; the service client sends both for a signed-in user.
class DeviceId {
public:
    /// The identifier, created and written on first use.
    static QString getId();
    /// "<system> <host name>", e.g. "windows PC-1" or "linux myhost".
    static QString getName();

    /// Forgets the remembered values (tests only).
    static void resetForTests();

private:
    static QString vyxDir();
};
