/*
 * A plain text repair; it neither parses nor validates the address.
 */
#include "core/url_utils.h"

QString normalizeHttpUrl(const QString &text)
{
    const QString t = text.trimmed();
    // For "https:/a.b", mid(7) drops "https:/" and leaves "a.b".
    if (t.startsWith(QLatin1String("https:/")) && !t.startsWith(QLatin1String("https://")))
        return QStringLiteral("https://") + t.mid(7);
    if (t.startsWith(QLatin1String("http:/")) && !t.startsWith(QLatin1String("http://")))
        return QStringLiteral("http://") + t.mid(6);
    return t;
}
