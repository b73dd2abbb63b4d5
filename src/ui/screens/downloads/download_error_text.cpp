/*
 * Maps a stored error string to one Russian sentence. forUser tries the most exact source first:
 * text that already holds Cyrillic, then an HTTP status number, then the kKnown phrases, and last
 * a general sentence. The order of these steps and of the table decides the result whenever a
 * message fits more than one of them.
 */
#include "ui/screens/downloads/download_error_text.h"

#include <QRegularExpression>

namespace {

// One Cyrillic letter is enough to treat a message as already written for the user.
bool hasCyrillic(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    }
    return false;
}

// Takes the three-digit status that forUser extracted. The exact codes are tested before the
// range, and whatever is left gets the general sentence: 404 gives "Файл не найден на сервере
// (404)", 503 an error on the server, 418 "Сервер ответил ошибкой 418".
QString forStatus(int status)
{
    const QString code = QString::number(status);
    if (status == 404 || status == 410)
        return QStringLiteral("Файл не найден на сервере (") + code + QStringLiteral(")");
    if (status == 401 || status == 403)
        return QStringLiteral("Сервер отказал в доступе (") + code + QStringLiteral(")");
    if (status == 416)
        return QStringLiteral("Сервер не может продолжить загрузку с этого места (416)");
    if (status >= 500)
        return QStringLiteral("Ошибка на сервере (") + code + QStringLiteral(")");
    return QStringLiteral("Сервер ответил ошибкой ") + code;
}

// One table row: a phrase to look for and the sentence shown for it. The needle is compared with
// lower-cased text, so a capital letter in it would never match.
struct Known {
    const char *needle; // lower case
    const char *text;
};

// The wording of the engine's own failures, Qt's network errors and the
// file system's errors, most specific first.
const Known kKnown[] = {
    {"request was canceled", "Отменено"},
    {"timed out before the server answered", "Сервер не ответил вовремя"},
    {"no data for too long", "Сервер перестал передавать данные"},
    {"no space left", "Недостаточно места на диске"},
    {"disk full", "Недостаточно места на диске"},
    {"permission denied", "Нет прав на запись в эту папку"},
    {"read-only file system", "Нет прав на запись в эту папку"},
    {"cannot create directory", "Не удалось создать папку для файла"},
    {"cannot open", "Не удалось записать файл"},
    {"cannot write", "Не удалось записать файл"},
    {"cannot delete", "Не удалось записать файл"},
    {"cannot replace", "Не удалось сохранить файл"},
    {"cannot rename", "Не удалось сохранить файл"},
    {"connection refused", "Сервер отклонил соединение"},
    {"not found", "Сервер не найден"},
    {"closed", "Сервер закрыл соединение"},
    {"reset", "Сервер закрыл соединение"},
    {"timed out", "Сервер не ответил вовремя"},
    {"ssl", "Не удалось установить защищённое соединение"},
    {"tls", "Не удалось установить защищённое соединение"},
    {"certificate", "Не удалось установить защищённое соединение"},
    {"proxy", "Ошибка прокси-сервера"},
    {"network", "Нет доступа к сети"},
    {"unreachable", "Нет доступа к сети"},
    {"redirect", "Ошибка перенаправления загрузки"},
    {"protocol", "Неподдерживаемый адрес загрузки"},
};

} // namespace

// Blank input gives an empty string, which DownloadRow::fromEntry takes as no error line at all.
QString DownloadErrorText::forUser(const QString &engineError)
{
    const QString text = engineError.trimmed();
    if (text.isEmpty())
        return {};
    // A refusal of our own: its message is already the user's text.
    static const QString kBadState = QStringLiteral("Bad state: ");
    // The prefix itself is Latin, so the Cyrillic must come after it. A "Bad state: " message
    // entirely in English is not cut here and goes on to the table.
    if (text.startsWith(kBadState) && hasCyrillic(text))
        return text.mid(kBadState.size());
    if (hasCyrillic(text))
        return text;
    // Matched against the text before lower-casing, and built once, on the first call.
    static const QRegularExpression status(QStringLiteral("answered with status (\\d{3})"));
    if (const auto m = status.match(text); m.hasMatch())
        return forStatus(m.captured(1).toInt());
    const QString lower = text.toLower();
    // The first hit wins: "Cannot open x: Permission denied" contains two needles and gives "Нет
    // прав на запись в эту папку", because that row stands above "cannot open". A new general
    // phrase therefore belongs below the specific ones.
    for (const Known &k : kKnown) {
        if (lower.contains(QLatin1String(k.needle)))
            return QString::fromUtf8(k.text);
    }
    return QStringLiteral("Не удалось загрузить файл");
}
