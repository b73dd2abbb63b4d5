#pragma once

#include <QString>
#include <optional>

/// The safety rule for archive entry names of an update package.
class VyxPackageEntryName {
public:
    /// The absolute path the entry would be written to inside destDir, or
    /// none when the entry must be refused: a name with "..", ":" (drive
    /// letters included) or a leading separator, a symbolic link, or a path
    /// that does not land strictly inside destDir. "/" and "\" both separate.
    static std::optional<QString> safeTarget(const QString &storedName, const QString &destDir, bool isSymlink);
};
