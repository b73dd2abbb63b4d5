#pragma once

#include "core/request_rules.h"

#include <QCoroTask>
#include <QString>

class CancelToken;
class DownloadHttpClient;
class QNetworkReply;

/// Fetches address with the client, following up to 9 redirects itself so
/// that every hop is checked: only http and https with a host, nothing the
/// rules block, no step down from https to http. Cookie and Authorization
/// headers are dropped from the client for good once the origin changes.
/// Completes with the reply of the final 200 or 206 answer, its body unread
/// (the caller deletes it). Throws StateError for the refusals and
/// DownloadHttpError for the client's own failures.
QCoro::Task<QNetworkReply *> checkedDownload(DownloadHttpClient &client, QString address, RequestRules rules, CancelToken *token);
