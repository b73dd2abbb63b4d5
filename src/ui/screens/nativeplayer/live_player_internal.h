#pragma once

// Small helpers shared by the live player's source files.

#include "data/dto/tv_channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcNativePlayer)

namespace liveplayer {

inline QString boolText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

inline QString two(qint64 v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

inline int guideCount(const TvChannel &c)
{
    return int(c.past.size()) + (c.current ? 1 : 0) + int(c.future.size());
}

// A page message is a record, or a text holding JSON, possibly encoded several times.
inline QJsonObject decodeMessage(QJsonValue value)
{
    for (int i = 0; i < 3 && value.isString(); ++i) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) {
            // A bare JSON text (a quoted string) is not a document for Qt; unwrap it by hand.
            const QJsonDocument wrapped = QJsonDocument::fromJson(QByteArray("[") + value.toString().toUtf8() + QByteArray("]"));
            if (!wrapped.isArray())
                return {};
            value = wrapped.array().at(0);
            continue;
        }
        value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    return value.toObject();
}

} // namespace liveplayer
