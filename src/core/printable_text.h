#pragma once

#include <QString>

/// Text from outside (a package stamp, service titles) made safe to print on
/// a terminal or write into a log line: control characters cannot move the
/// cursor, change colours or start a line that looks like our own.
class PrintableText {
public:
    /// Control characters (C0, DEL, C1) and the Unicode line and paragraph
    /// separators as visible escapes: "\n", "\r", "\t", "\e", "\x7f", "\u2028".
    /// Backslashes stay as they are.
    static QString escape(const QString &text);
};
