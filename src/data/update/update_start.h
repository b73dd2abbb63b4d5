#pragma once

#include <QString>
#include <optional>

/// How a freshly installed client tells the update helper that it came up,
/// and how a restored one learns that the update was rolled back. The helper
/// passes both through the environment of the program it starts.
class UpdateStart {
public:
    /// Names the file the new client writes once its first window is shown.
    static constexpr const char *kMarkerVariable = "VYX_UPDATE_START_MARKER";
    /// Set on the previous version the helper restored after a failed start.
    static constexpr const char *kRestoredVariable = "VYX_UPDATE_RESTORED";

    /// Reads both variables once at start-up and removes them, so that
    /// programs this one starts do not inherit them.
    static void takeFromEnvironment();
    /// Writes the start marker when the helper asked for one; once.
    static void confirmStarted();
    /// True when this run is the version restored after a failed start.
    static bool restored();
    /// "Обновление не запустилось — возвращена версия N" after a roll-back.
    static std::optional<QString> restoredNotice();
};
