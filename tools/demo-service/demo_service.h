#pragma once

#include "catalogue_api.h"
#include "demo_config.h"
#include "live_tv.h"
#include "player_pages.h"
#include "sample_accounts.h"
#include "sample_catalogue.h"
#include "sample_images.h"
#include "update_package.h"
#include "update_signer.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class HttpServer;

// Routes each request by the loopback address it arrived on, the way the
// real outside services are told apart by host.
class DemoService {
public:
    enum class UpdateMode { None, Newer, Same };

    DemoService(const DemoConfig &config, const QString &dataDir, const QString &mediaDir, UpdateMode mode);
    ~DemoService();

    // Certificates, media and listeners; false with a message on failure.
    bool start(QString *error);

    HttpResponse handle(const HttpRequest &request);

    static bool parseUpdateMode(const QString &text, UpdateMode *mode);

private:
    HttpResponse catalogueHost(const HttpRequest &request);
    HttpResponse pcversion(const HttpRequest &request);
    HttpResponse updateFile(const HttpRequest &request);
    HttpResponse infoPage(const QString &path, const HttpRequest &request) const;
    const QByteArray &package(int build, UpdatePackage::Platform platform);

    DemoConfig m_config;
    QString m_dataDir;
    QString m_mediaDir;
    UpdateMode m_mode;
    SampleCatalogue m_catalogue;
    SampleAccounts m_accounts;
    LiveTv m_tv;
    PlayerPages m_pages;
    CatalogueApi m_api;
    SampleImages m_images;
    // Built on first request, by build number and platform suffix.
    QHash<QString, QByteArray> m_packages;
    std::unique_ptr<HttpServer> m_server;
    std::optional<UpdateSigner> m_signer;
};
