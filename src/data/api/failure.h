#pragma once

#include "core/http_error.h"

#include <QString>
#include <optional>

/// Why a service operation gave no value: the reason a screen tells the
/// user, kept apart from the log line the repository writes.
struct Failure {
    enum class Kind {
        Offline, ///< no connection to the service (refused, reset, DNS, TLS)
        Timeout, ///< the service did not answer in time
        ServerError, ///< a 5xx answer, a redirect we do not follow or an answer we cannot read
        Refused, ///< the service said no (a 4xx answer), with its own text where it gave one
    };

    Kind kind = Kind::ServerError;
    /// The answer's status; none when no answer arrived.
    std::optional<int> status;
    /// What the service said when it refused (its "status_message", "error" or "message"), else empty.
    QString serviceText;

    static Failure fromHttpError(const HttpError &error);
    /// The Russian sentence a screen shows for it, one per kind.
    QString message() const;
    /// An answer that arrived but could not be read.
    static Failure unreadableAnswer() { return Failure{Kind::ServerError, std::nullopt, {}}; }

    bool operator==(const Failure &other) const = default;
};
