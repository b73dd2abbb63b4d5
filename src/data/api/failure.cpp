/*
 * Turns a failed exchange into the reason and sentence shown to the user. fromHttpError() maps the
 * error kind and, for an unaccepted status, splits 4xx refusals from everything else; only
 * refusals carry text taken from the answer's body. message() then picks the sentence and prefers
 * that text to the bare code.
 */
#include "data/api/failure.h"

#include "data/dto/json_document.h"

namespace {

// Longer texts are not a message meant for a person.
constexpr qsizetype kMaxServiceText = 200;

QString serviceTextOf(const QByteArray &body)
{
    if (const std::optional<JsonDocument> doc = JsonDocument::parse(body); doc && doc->root().isObject()) {
        // The first of these that holds a string wins, so an "error" object is passed over in
        // favour of a string "message".
        for (const char *key : {"status_message", "error", "message"}) {
            const JsonValue member = doc->root().member(key);
            if (member.isString()) {
                const std::string_view text = member.text();
                return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed().left(kMaxServiceText);
            }
        }
        return {};
    }
    // Not a JSON object: a short plain text is quoted whole, while a longer one, or markup
    // beginning with "<", is dropped rather than cut.
    const QString plain = QString::fromUtf8(body).trimmed();
    if (plain.size() > kMaxServiceText || plain.startsWith(QLatin1Char('<')))
        return {};
    return plain;
}

} // namespace

Failure Failure::fromHttpError(const HttpError &error)
{
    switch (error.kind()) {
    case HttpError::Kind::Connection:
    case HttpError::Kind::Tls:
        return Failure{Kind::Offline, std::nullopt, {}};
    case HttpError::Kind::ConnectTimeout:
    case HttpError::Kind::ReceiveTimeout:
        return Failure{Kind::Timeout, std::nullopt, {}};
    case HttpError::Kind::Redirect:
        return Failure{Kind::ServerError, error.status(), {}};
    case HttpError::Kind::Status:
        break;
    }
    // A missing status becomes 0, outside 400 to 499, and ends as ServerError.
    const int status = error.status().value_or(0);
    if (status >= 400 && status < 500)
        return Failure{Kind::Refused, status, serviceTextOf(error.body())};
    return Failure{Kind::ServerError, error.status(), {}};
}

QString Failure::message() const
{
    switch (kind) {
    case Failure::Kind::Offline:
        return QStringLiteral("Нет связи с сервисом. Проверьте подключение к интернету");
    case Failure::Kind::Timeout:
        return QStringLiteral("Сервис не ответил вовремя");
    case Failure::Kind::ServerError:
        if (status)
            return QStringLiteral("Ошибка на стороне сервиса (код %1)").arg(*status);
        return QStringLiteral("Сервис прислал ответ, который не удалось прочитать");
    case Failure::Kind::Refused:
        if (!serviceText.isEmpty())
            return QStringLiteral("Сервис отказал: ") + serviceText;
        return QStringLiteral("Сервис отказал (код %1)").arg(status.value_or(0));
    }
    return {};
}
