#pragma once

#include <QString>

/// The Russian text a row shows for the error the download engine stored.
/// The engine keeps the HTTP client's and the file system's own (English)
/// wording, which its log lines carry; the user reads what went wrong in
/// the interface's language instead.
class DownloadErrorText {
public:
    static QString forUser(const QString &engineError);
};
