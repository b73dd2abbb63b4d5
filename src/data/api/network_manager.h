#pragma once

#include "data/api/http_client.h"
#include "data/dto/comment_dto.h"
#include "data/dto/notification_dto.h"
#include "data/dto/request_dto.h"
#include "data/dto/user_dto.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

/// The account client of the catalogue service: reads answers as text and
/// never raises; a failure becomes "", an empty list or none.
///
/// Operations named after _parseSuccess return none on success and the
/// service's message ("" when it gave none) on failure.
class NetworkManager : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit NetworkManager(QObject *parent = nullptr);

    QCoro::Task<std::optional<UserDto>> getUserDto(std::optional<QString> key);
    QCoro::Task<std::optional<QString>> addDevice(std::optional<QString> key);
    QCoro::Task<std::optional<QString>> removeDevice(std::optional<QString> key);
    QCoro::Task<QList<RequestDto>> getRequests(std::optional<QString> key);
    QCoro::Task<std::optional<QString>> addRequest(QString text, std::optional<QString> key);
    QCoro::Task<QList<CommentDto>> getComments(QString movieId);
    QCoro::Task<std::optional<QString>> addComment(QString movieId, QString text, std::optional<QString> key);
    QCoro::Task<QList<NotificationDto>> getListNotification(std::optional<QString> key);
    QCoro::Task<void> uploadListNotification(std::optional<QString> key, QList<NotificationDto> list);
    QCoro::Task<void> addNotification(std::optional<QString> key, NotificationDto notification);
    QCoro::Task<void> removeNotification(std::optional<QString> key, NotificationDto notification);

    /// none: {"success": true}; otherwise the text of "status_message", or "".
    static std::optional<QString> _parseSuccess(const QString &body);
    /// The bare API token, and the account headers when key is not empty.
    static Headers _options(const std::optional<QString> &key);

private:
    QCoro::Task<QString> _getBody(QString path, std::optional<QString> key);
    QCoro::Task<QString> _postBody(QString path, std::optional<QString> key);
    QCoro::Task<QString> send(QByteArray method, QString path, std::optional<QString> key);

    HttpClient *m_client;
};
