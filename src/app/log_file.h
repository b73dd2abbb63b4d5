#pragma once

#include <QString>
#include <QStringList>

/// The client's diagnostic log. Every message (ours, Qt's and whatever the
/// embedded browser's processes print on standard error) goes to "vyx.log"
/// in the data directory; the console keeps only what a user needs: where
/// that file is and why start-up failed. Until the data directory is known
/// messages wait in memory.
namespace LogFile {
/// Takes over Qt's messages; call first thing in main().
void install();
/// Opens "<dataDir>/vyx.log" (the previous run's file is kept as
/// "vyx.previous.log"), writes what waited, sends standard error there and
/// says so on the console. Returns false (messages stay on the console) when
/// the file cannot be opened.
bool openIn(const QString &dataDir);
/// A line for the user on the console (and in the log).
void console(const QString &line);
/// The secrets of the moment (user key, TV token): from now on every line,
/// whoever wrote it, reaches the log and the console with them masked.
void setSecrets(const QStringList &secrets);
} // namespace LogFile
