#include "data/api/network_manager.h"

#include "core/app_config.h"
#include "core/http_error.h"
#include "data/prefs/device_id.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcNetworkManager, "vyx.networkmanager")

namespace {

QString encoded(const QString &text)
{
    // UTF-8 with percent escapes; a space becomes %20 and "&", "#", "+" stay literal text.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Keeps the order of the list and skips what it cannot use: an object, a number and another object
// give at most two results. Anything but an array gives an empty list.
template <typename T, typename Decode>
QList<T> decodeObjects(const Json &list, Decode decode)
{
    QList<T> out;
    if (!list.is_array())
        return out;
    for (const Json &element : list) {
        if (!element.is_object())
            continue;
        try {
            out.append(decode(element));
        } catch (const std::exception &) {
            // One bad element does not cost the rest of the list.
        }
    }
    return out;
}

// Each id is escaped before joining, so only separators remain as bare commas: "a,b" and "c" give
// "a%2Cb,c".
QString joinedIds(const QList<NotificationDto> &list)
{
    QStringList ids;
    for (const auto &n : list)
        ids << encoded(n.id);
    return ids.join(QLatin1Char(','));
}

} // namespace

NetworkManager::NetworkManager(QObject *parent) : QObject(parent)
{
    HttpClient::Options options;
    options.baseUrl = QUrl(AppConfig::instance().serviceBaseUrl());
    options.connectTimeout = std::chrono::seconds(10);
    options.receiveTimeout = std::chrono::seconds(30);
    m_client = new HttpClient(std::move(options), this);
}

NetworkManager::Headers NetworkManager::_options(const std::optional<QString> &key)
{
    Headers headers;
    headers << qMakePair(QByteArrayLiteral("Authorization"), AppConfig::instance().apiToken.toUtf8());
    // A null and an empty key mean the same: only the authorization header is sent.
    if (key && !key->isEmpty()) {
        headers << qMakePair(QByteArrayLiteral("userkey"), key->toUtf8());
        headers << qMakePair(QByteArrayLiteral("Device-Id"), DeviceId::getId().toUtf8());
        headers << qMakePair(QByteArrayLiteral("Device-Name"), DeviceId::getName().toUtf8());
    }
    return headers;
}

QCoro::Task<QString> NetworkManager::send(QByteArray method, QString path, std::optional<QString> key)
{
    HttpRequest request;
    request.method = method;
    request.url = QUrl(path, QUrl::StrictMode);
    request.headers = _options(key);
    try {
        const HttpResponse response = co_await m_client->send(std::move(request));
        co_return QString::fromUtf8(response.body);
    } catch (const std::exception &e) {
        // The path without its query: request and comment texts stay out of the log.
        qCWarning(lcNetworkManager).noquote()
            << QStringLiteral("NetworkManager: %1 %2 failed: %3")
                   .arg(QString::fromLatin1(method), path.section(QLatin1Char('?'), 0, 0), QString::fromUtf8(e.what()));
        co_return QString();
    }
}

QCoro::Task<QString> NetworkManager::_getBody(QString path, std::optional<QString> key)
{
    co_return co_await send("GET", std::move(path), std::move(key));
}

QCoro::Task<QString> NetworkManager::_postBody(QString path, std::optional<QString> key)
{
    co_return co_await send("POST", std::move(path), std::move(key));
}

// Three results: no value for success, the service's message for a refusal, and an empty text when
// there is no usable answer or message. {"success":false,"status_message":"Full"} gives "Full".
std::optional<QString> NetworkManager::_parseSuccess(const QString &body)
{
    const auto json = parseJson(body);
    if (!json || !json->is_object())
        return QString();
    const Json &success = lenient::_at(*json, "success");
    // Only a JSON true counts; 1 or "true" is read as a refusal.
    if (success.is_boolean() && success.get<bool>())
        return std::nullopt;
    return lenient::_strOr(lenient::_at(*json, "status_message"), QString());
}

QCoro::Task<std::optional<UserDto>> NetworkManager::getUserDto(std::optional<QString> key)
{
    // The key is copied rather than moved, because the result is built with it after the wait.
    const QString body = co_await _getBody(QStringLiteral("user/"), key);
    if (body.isEmpty())
        co_return std::nullopt;
    const auto json = parseJson(body);
    if (!json || !json->is_object())
        co_return std::nullopt;
    co_return UserDto::fromJson(*json, key.value_or(QString()));
}

QCoro::Task<std::optional<QString>> NetworkManager::addDevice(std::optional<QString> key)
{
    // The query names no device: _options() supplies it in the Device-Id and Device-Name headers,
    // and only when there is a key. Unlike the other adding calls this one is a GET.
    co_return _parseSuccess(co_await _getBody(QStringLiteral("user/devices/?add"), key));
}

QCoro::Task<std::optional<QString>> NetworkManager::removeDevice(std::optional<QString> key)
{
    co_return _parseSuccess(co_await _getBody(QStringLiteral("user/devices/?del"), key));
}

QCoro::Task<QList<RequestDto>> NetworkManager::getRequests(std::optional<QString> key)
{
    const QString body = co_await _getBody(QStringLiteral("orders/"), key);
    // A body without this word holds nothing to list, and neither does the empty text of a failed
    // call, so both skip parsing.
    if (!body.contains(QLatin1String("text")))
        co_return QList<RequestDto>{};
    const auto json = parseJson(body);
    if (!json)
        co_return QList<RequestDto>{};
    co_return decodeObjects<RequestDto>(*json, [](const Json &e) { return RequestDto::fromJson(e); });
}

QCoro::Task<std::optional<QString>> NetworkManager::addRequest(QString text, std::optional<QString> key)
{
    // The text travels in the query of a POST with an empty body: "a&b" is sent as
    // "orders/?add=a%26b".
    co_return _parseSuccess(co_await _postBody(QStringLiteral("orders/?add=") + encoded(text), key));
}

QCoro::Task<QList<CommentDto>> NetworkManager::getComments(QString movieId)
{
    // Comments are read without a user key, so the request carries no user or device headers.
    const QString body = co_await _getBody(QStringLiteral("comments/") + encoded(movieId) + QLatin1Char('/'), std::nullopt);
    if (!body.contains(QLatin1String("text")))
        co_return QList<CommentDto>{};
    const auto json = parseJson(body);
    if (!json)
        co_return QList<CommentDto>{};
    // Capturing by reference works because decodeObjects() calls the lambda at once, while the
    // coroutine still holds movieId.
    co_return decodeObjects<CommentDto>(*json, [&movieId](const Json &e) { return CommentDto::fromJson(e, movieId); });
}

QCoro::Task<std::optional<QString>> NetworkManager::addComment(QString movieId, QString text, std::optional<QString> key)
{
    co_return _parseSuccess(
        co_await _postBody(QStringLiteral("comments/") + encoded(movieId) + QStringLiteral("/?add=") + encoded(text), key));
}

QCoro::Task<QList<NotificationDto>> NetworkManager::getListNotification(std::optional<QString> key)
{
    const QString body = co_await _getBody(QStringLiteral("notif/"), key);
    if (!body.contains(QLatin1String("id")))
        co_return QList<NotificationDto>{};
    const auto json = parseJson(body);
    // The list is wrapped in an object here, unlike the bare lists of requests and comments.
    if (!json || !json->is_object())
        co_return QList<NotificationDto>{};
    co_return decodeObjects<NotificationDto>(lenient::_at(*json, "notif_list"),
                                             [](const Json &e) { return NotificationDto::fromJson(e); });
}

QCoro::Task<void> NetworkManager::uploadListNotification(std::optional<QString> key, QList<NotificationDto> list)
{
    // One call carries all ids: "1" and "2" give "notif/?add=1,2", and an empty list still sends
    // the request. The answer is dropped, so a failure shows only in the log.
    co_await _postBody(QStringLiteral("notif/?add=") + joinedIds(list), key);
}

QCoro::Task<void> NetworkManager::addNotification(std::optional<QString> key, NotificationDto notification)
{
    co_await _postBody(QStringLiteral("notif/?add=") + encoded(notification.id), key);
}

QCoro::Task<void> NetworkManager::removeNotification(std::optional<QString> key, NotificationDto notification)
{
    // As with adding, the caller is not told whether the removal succeeded.
    co_await _postBody(QStringLiteral("notif/?del=") + encoded(notification.id), key);
}
