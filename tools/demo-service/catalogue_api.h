#pragma once

#include "demo_config.h"
#include "http_request.h"
#include "http_response.h"

#include <optional>

class LiveTv;
class PlayerPages;
class SampleAccounts;
class SampleCatalogue;

// The JSON service under "/api-vyx/", the franchise-details endpoint and the
// torrent lists, with the header checks a real service makes.
class CatalogueApi {
public:
    CatalogueApi(const DemoConfig &config, SampleCatalogue &catalogue, SampleAccounts &accounts, const LiveTv &tv,
                 const PlayerPages &pages);

    // 401 for a wrong API token or a user key the service does not know.
    std::optional<HttpResponse> refuse(const HttpRequest &request) const;
    // "sub" is the path after "/api-vyx/".
    HttpResponse handle(const HttpRequest &request, const QString &sub);

    HttpResponse franchiseDetails(const HttpRequest &request) const;
    HttpResponse torrentList(const HttpRequest &request) const;

    static QString franchiseToken() { return QStringLiteral("ccdn-demo-token-42"); }

private:
    HttpResponse content(const HttpRequest &request) const;
    HttpResponse domain() const;
    HttpResponse account(const HttpRequest &request, const QString &sub);

    DemoConfig m_config;
    SampleCatalogue &m_catalogue;
    SampleAccounts &m_accounts;
    const LiveTv &m_tv;
    const PlayerPages &m_pages;
    int m_regCounter = 0;
};
