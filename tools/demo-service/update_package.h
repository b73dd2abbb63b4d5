#pragma once

#include "core/version.h"

#include <QByteArray>
#include <QString>

// An update package: an executable stub (starting with "MZ"), a ZIP with the
// application files, a stamp text and the fixed trailer, built in memory.
class UpdatePackage
{
public:
    static constexpr int kCurrentBuild = AppVersion::kBuild;
    static constexpr int kNewerBuild = 20600;

    // Empty with a message on failure.
    static QByteArray build(int buildNumber, QString *error);
    static QString stampFor(int buildNumber);
    static QByteArray sha256Hex(const QByteArray &bytes);
};
