#pragma once

#include "data/dto/tv_channel.h"
#include "data/dto/tv_channel_category.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class LiveTvBackend;

/// Opening a live channel as the channel list does, shared by every screen
/// that opens one (the list, the guide grid, a reminder): the refusals, the
/// account and configuration, the stream address and where it goes.
class LiveTvOpening {
public:
    /// What opening a channel came to.
    struct Decision {
        enum class Kind { Refused, Login, External, Open };
        Kind kind = Kind::Refused;
        QString text; ///< the message when refused, else the address
        std::optional<QString> storedTvToken;
    };

    static inline const QString kUnavailable = QStringLiteral("Данный канал временно недоступен");
    static inline const QString kNoTvToken = QStringLiteral("Нет TV-токена у аккаунта. Войдите снова или проверьте подписку.");
    static inline const QString kNoTvServer = QStringLiteral("Не удалось получить ТВ-сервер");
    static inline const QString kUnresolved = QStringLiteral("Не удалось собрать ссылку на канал");

    /// Steps that need no account: a channel without address or offline is
    /// refused, one without a user key gets the login suggestion.
    static std::optional<Decision> checkBeforeAccount(const TvChannel &channel, LiveTvBackend &backend);
    /// Loads the account and configuration where they are missing.
    static QCoro::Task<void> ensureAccount(std::shared_ptr<LiveTvBackend> backend);
    /// Token, server and address checks, then the external player or the live player.
    static Decision decideWithAccount(const TvChannel &channel, LiveTvBackend &backend);
    /// The address with both tokens replaced by stars (for the log).
    static QString maskTokens(QString address, const QString &userToken, const QString &tvToken);
    /// The pinned channels of every category (each once, with the first
    /// category that lists it), in category order.
    static QCoro::Task<QList<std::pair<TvChannel, qint64>>> pinnedChannels(std::shared_ptr<LiveTvBackend> backend,
                                                                           QList<TvChannelCategory> categories);
};
