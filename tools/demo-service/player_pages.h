#pragma once

#include "demo_config.h"
#include "http_request.h"
#include "http_response.h"

#include <QByteArray>
#include <QString>

class SampleCatalogue;

// The watch page, the player pages under "/embed/", the two download hosts
// and the advertising host.
class PlayerPages {
public:
    PlayerPages(const DemoConfig &config, const SampleCatalogue &catalogue, QString filmFile);

    HttpResponse playerHost(const HttpRequest &request);
    HttpResponse downloadHost(const HttpRequest &request);
    HttpResponse adverHost(const HttpRequest &request) const;

    // The exact addresses and host rules that "domain/" lists, so the pages
    // and the configuration agree on what is advertising.
    QString popunderUrl() const;
    QString prerollUrl() const;
    QString premiumBannerRule() const;

private:
    HttpResponse watchPage(const HttpRequest &request) const;
    HttpResponse embedPage(const HttpRequest &request, bool trailer) const;
    HttpResponse film();

    DemoConfig m_config;
    const SampleCatalogue &m_catalogue;
    QString m_filmFile;
    QByteArray m_filmBytes;
};
