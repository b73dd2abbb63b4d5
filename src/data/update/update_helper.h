#pragma once

#include <QString>
#include <QStringList>

/// The update helper's work, run by the separate VYXApplyUpdate program
/// after the application has started it and exited: wait for the
/// application's process to end, put the staging folder in place of the
/// runtime folder (old one moved aside, restored on any failure), and start
/// the new program. It only ever touches runtime, runtime_staging and
/// runtime_old inside the base folder, the folder it runs from.
class UpdateHelper {
public:
    /// args: staging folder, runtime folder, optionally the process id to
    /// wait for. Returns the process exit code.
    static int run(const QString &baseFolder, const QStringList &args);
};
