/*
 * Copies the text one UTF-16 unit at a time and writes control characters and line separators as
 * visible escapes. Surrogate pairs pass through unchanged, since neither half falls in an escaped
 * range.
 */
#include "core/printable_text.h"

QString PrintableText::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\n':
            out += QStringLiteral("\\n");
            continue;
        case u'\r':
            out += QStringLiteral("\\r");
            continue;
        case u'\t':
            out += QStringLiteral("\\t");
            continue;
        case 0x1b:
            out += QStringLiteral("\\e");
            continue;
        default:
            break;
        }
        // Two hex digits are enough here: 0x07 becomes "\x07" and 0x85 becomes "\x85".
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f))
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}
