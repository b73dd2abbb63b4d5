#include "demo_service.h"

#include "http_server.h"
#include "local_ca.h"
#include "sample_media.h"
#include "update_package.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSslConfiguration>

#include <cstdio>

using nlohmann::json;

namespace {

// The title is escaped here but the body goes in as markup, so callers must escape any request
// text they put in it. Both values are passed to one arg() call, which keeps a "%1" inside the
// body from being replaced.
HttpResponse htmlPage(const QString &title, const QString &body, int status = 200)
{
    return HttpResponse::text(QStringLiteral("<!doctype html><html lang=\"ru\"><head><meta charset=\"utf-8\"><title>%1</title>"
                                             "<style>body{font:16px sans-serif;background:#19222d;color:#fff;padding:24px}"
                                             "code{color:#8fc7ff}</style></head><body><h1>%1</h1>%2</body></html>")
                                  .arg(title.toHtmlEscaped(), body)
                                  .toUtf8(),
                              "text/html; charset=utf-8", status);
}

} // namespace

DemoService::DemoService(const DemoConfig &config, const QString &dataDir, const QString &mediaDir, UpdateMode mode)
    : m_config(config), m_dataDir(dataDir), m_mediaDir(mediaDir), m_mode(mode), m_catalogue(config),
      m_tv(config, m_accounts, SampleMedia(mediaDir).hlsDir()), m_pages(config, m_catalogue, SampleMedia(mediaDir).filmFile()),
      m_api(config, m_catalogue, m_accounts, m_tv, m_pages), m_images(m_catalogue, m_tv)
{ }

// Defaulted here because the header only forward-declares HttpServer, and unique_ptr needs the
// complete type to delete it.
DemoService::~DemoService() = default;

// Matches the exact lower-case words; for other text *mode is left untouched.
bool DemoService::parseUpdateMode(const QString &text, UpdateMode *mode)
{
    if (text == QLatin1String("none"))
        *mode = UpdateMode::None;
    else if (text == QLatin1String("newer"))
        *mode = UpdateMode::Newer;
    else if (text == QLatin1String("same"))
        *mode = UpdateMode::Same;
    else
        return false;
    return true;
}

bool DemoService::start(QString *error)
{
    if (!QDir().mkpath(m_dataDir)) {
        *error = QStringLiteral("cannot create ") + m_dataDir;
        return false;
    }
    const QStringList hosts = m_config.allHosts();
    const auto ca = LocalCa::loadOrCreate(m_dataDir, hosts, {QStringLiteral("localhost")}, error);
    if (!ca)
        return false;
    m_signer = UpdateSigner::loadOrCreate(m_dataDir, error);
    if (!m_signer)
        return false;
    SampleMedia media(m_mediaDir);
    QElapsedTimer clock;
    clock.start();
    if (!media.ensure(m_tv.channels(), LiveTv::kSegmentSeconds, LiveTv::kLoopSegments, error))
        return false;
    std::printf("DemoService: media ready in %lld ms\n", static_cast<long long>(clock.elapsed()));

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(ca->serverCertificate());
    tls.setPrivateKey(ca->serverKey());
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server = std::make_unique<HttpServer>(tls, [this](const HttpRequest &r) { return handle(r); });
    for (const QString &host : hosts)
        if (!m_server->listen(QHostAddress(host), m_config.port, error))
            return false;
    return true;
}

HttpResponse DemoService::handle(const HttpRequest &request)
{
    const QString host = request.localAddress.toString();
    // Stream servers in "domain/" point at more than one address.
    if (request.path.startsWith(QLatin1String("/play/")) || request.path.startsWith(QLatin1String("/archive/")))
        return m_tv.play(request);
    if (host == m_config.catalogueHost)
        return catalogueHost(request);
    if (host == m_config.franchiseHost)
        return m_api.franchiseDetails(request);
    if (host == m_config.playerPagesHost)
        return m_pages.playerHost(request);
    if (host == m_config.torrentHost)
        return m_api.torrentList(request);
    if (m_config.downloadHosts.contains(host))
        return m_pages.downloadHost(request);
    if (host == m_config.epgHost) {
        static const QString prefix = QStringLiteral("/channels/api/data/channels/");
        // The channel id is what lies between prefix and extension: ".../channels/12.json" gives
        // "12", with chopped(5) dropping ".json".
        if (request.path.startsWith(prefix) && request.path.endsWith(QLatin1String(".json")))
            return m_tv.secondaryGuide(request.path.mid(prefix.size()).chopped(5));
        return HttpResponse::notFound();
    }
    if (host == m_config.adverHost)
        return m_pages.adverHost(request);
    return HttpResponse::notFound();
}

HttpResponse DemoService::catalogueHost(const HttpRequest &request)
{
    const QString &path = request.path;
    if (path.startsWith(QLatin1String("/api-vyx/"))) {
        // Token and user key are checked for the API paths alone; images, updates and pages below
        // are answered without this check. An empty optional means the request may go on.
        if (auto refused = m_api.refuse(request))
            return *refused;
        // "/api-vyx/" is 9 characters long, so "/api-vyx/pcversion/" leaves "pcversion/".
        const QString sub = path.mid(9);
        // Answered here and not in CatalogueApi, because the update mode and packages live in this
        // class.
        if (sub == QLatin1String("pcversion/"))
            return pcversion(request);
        return m_api.handle(request, sub);
    }
    if (path.startsWith(QLatin1String("/img/"))) {
        const QByteArray png = m_images.image(path);
        return png.isEmpty() ? HttpResponse::notFound() : HttpResponse::text(png, "image/png");
    }
    if (path.startsWith(QLatin1String("/updates/")))
        return updateFile(request);
    if (path == QLatin1String("/vendor/hls.min.js")) {
        // The npm copy, for stream pages that want it over HTTPS.
        QFile script(QStringLiteral(VYX_DEMO_NODE_MODULES "/hls.js/dist/hls.min.js"));
        if (!script.open(QIODevice::ReadOnly))
            return HttpResponse::text("hls.js is not installed (npm install)\n", "text/plain", 404);
        return HttpResponse::text(script.readAll(), "text/javascript");
    }
    if (path == QLatin1String("/demo/update-mode")) {
        // Lets tests switch what "pcversion/" announces without a restart.
        UpdateMode mode;
        // A missing "set" reads as empty text and gets the 400 too; the current mode then stays as
        // it was.
        if (!parseUpdateMode(request.queryValue(QStringLiteral("set")), &mode))
            return HttpResponse::error(400, "set=none|newer|same");
        m_mode = mode;
        return HttpResponse::json({{"success", true}});
    }
    return infoPage(path, request);
}

// operator[] adds an empty slot for a new key, and a failed build leaves it empty, so the next
// request tries again. The returned reference points into the hash: use it before calling
// package() again, since an insertion may move the entries.
const QByteArray &DemoService::package(int build, UpdatePackage::Platform platform)
{
    QByteArray &slot = m_packages[QString::number(build) + UpdatePackage::suffix(platform)];
    if (slot.isEmpty()) {
        QString error;
        slot = UpdatePackage::build(build, platform, &error);
    }
    return slot;
}

HttpResponse DemoService::pcversion(const HttpRequest &request)
{
    if (m_mode == UpdateMode::None)
        return HttpResponse::json({{"detail", "No update published"}}, 404);
    const int build = m_mode == UpdateMode::Newer ? UpdatePackage::kNewerBuild : UpdatePackage::kCurrentBuild;
    // The asking client names its platform; each gets the package it can run.
    const UpdatePackage::Platform platform = UpdatePackage::platformOf(request.header("platform"));
    const QByteArray &bytes = package(build, platform);
    if (bytes.isEmpty())
        return HttpResponse::error(500, "package build failed");
    const QString origin = m_config.origin(m_config.catalogueHost);
    return HttpResponse::json(
        {{"version", build},
         {"url",
          (origin + QStringLiteral("/updates/latest-%1%2.exe").arg(build).arg(UpdatePackage::suffix(platform))).toStdString()},
         {"sha256", UpdatePackage::sha256Hex(bytes).toStdString()},
         {"signature", m_signer ? m_signer->sign(bytes).toStdString() : std::string()},
         {"changelog",
          build == UpdatePackage::kNewerBuild
              ? "Версия 2.6.0:\n• Новый экран подборок\n• Исправлена перемотка ТВ\n• Ускорена загрузка постеров"
              : QStringLiteral("Версия %1: текущая сборка").arg(QString::fromLatin1(AppVersion::kVersion)).toStdString()}});
}

HttpResponse DemoService::updateFile(const HttpRequest &request)
{
    const QString name = request.path.mid(9);
    for (int build : {UpdatePackage::kNewerBuild, UpdatePackage::kCurrentBuild})
        for (auto platform : {UpdatePackage::Platform::Windows, UpdatePackage::Platform::Linux}) {
            const QString tag = QString::number(build) + UpdatePackage::suffix(platform);
            // The announced address redirects once, as a release mirror would.
            if (name == QStringLiteral("latest-%1.exe").arg(tag)) {
                HttpResponse r = HttpResponse::text("", "text/plain", 302);
                r.addHeader("Location", QStringLiteral("/updates/DAVEZ-Setup-%1.exe").arg(tag).toUtf8());
                return r;
            }
            if (name == QStringLiteral("DAVEZ-Setup-%1.exe").arg(tag)) {
                HttpResponse r = HttpResponse::text(package(build, platform), "application/octet-stream");
                r.rangeable = true;
                r.addHeader("Content-Disposition", "attachment; filename=\"DAVEZ-Setup.exe\"");
                return r;
            }
        }
    return HttpResponse::notFound();
}

HttpResponse DemoService::infoPage(const QString &path, const HttpRequest &request) const
{
    if (path == QLatin1String("/faq.html"))
        return htmlPage(QStringLiteral("Вопросы и ответы"),
                        QStringLiteral("<p>Это демо-сервис VYX. Ключ премиум-пользователя: <code>%1</code>, "
                                       "обычного: <code>%2</code>.</p>")
                            .arg(SampleAccounts::premiumKey(), SampleAccounts::freeKey()));
    // The code comes from the query string and is escaped because htmlPage() inserts the body
    // unchanged.
    if (path == QLatin1String("/register"))
        return htmlPage(QStringLiteral("Регистрация"),
                        QStringLiteral("<p>Код регистрации <code>%1</code>. В демо-сервисе регистрация не создаёт "
                                       "аккаунт; войдите с ключом <code>%2</code>.</p>")
                            .arg(request.queryValue(QStringLiteral("code")).toHtmlEscaped(), SampleAccounts::premiumKey()));
    if (path == QLatin1String("/pro"))
        return htmlPage(QStringLiteral("Премиум"),
                        QStringLiteral("<p>Оформление премиума для пользователя %1 (демо).</p>")
                            .arg(request.queryValue(QStringLiteral("user_id")).toHtmlEscaped()));
    if (path == QLatin1String("/tv-alert.html"))
        return htmlPage(QStringLiteral("ТВ"), QStringLiteral("<p>Телеканалы доступны с ключом пользователя.</p>"));
    return HttpResponse::notFound();
}
