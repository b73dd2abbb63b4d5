#pragma once

#include "loopback_config.h"

#include "core/app_config.h"
#include "data/db/app_database.h"
#include "data/prefs/device_id.h"
#include "data/prefs/preferences.h"
#include "data/prefs/secret_store.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "scripted_http_server.h"
#include "state/app_view_model.h"
#include "test_certificates.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <memory>
#include <stdexcept>

/// Settings, database, repository, application state and router against a
/// scripted HTTPS catalogue on 127.0.0.1 whose CA the configuration trusts.
/// By default every category has two pages of three films and pcversion/
/// announces nothing newer.
class HomeTestEnv {
public:
    HomeTestEnv()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        qputenv("USERPROFILE", dir.path().toUtf8());
        DeviceId::resetForTests();
        const QString ca = dir.filePath(QStringLiteral("ca.pem"));
        if (!certs.writeCaFile(ca))
            throw std::runtime_error("cannot write the CA file");
        server.useTls(certs);
        if (!server.listen(QHostAddress(QStringLiteral("127.0.0.1"))))
            throw std::runtime_error(server.errorString().toStdString());
        AppConfig c = loopbackTestConfig(server.port(), ca);
        c.epgBaseUrl = QStringLiteral("https://127.0.0.7:1");  // nobody answers the guide here
        c.faqUrl = QStringLiteral("https://127.0.0.1:1/faq.html");
        AppConfig::set(c);
        prefs = QCoro::waitFor(Preferences::open(dir.filePath(QStringLiteral("settings.json")),
                                                 std::make_unique<MemorySecretStore>()));
        database = AppDatabase::openFile(dir.filePath(QStringLiteral("storage105_6")));
        repository = std::make_unique<MainRepository>(*database, *prefs);
        appViewModel = std::make_unique<AppViewModel>(*prefs, *repository);
        router = createAppRouter(appViewModel.get());
        server.setHandler([this](const RecordedRequest &r) { return answer(r); });
    }

    /// Default answers; tests adjust the fields below.
    ScriptedResponse answer(const RecordedRequest &r)
    {
        if (r.path.endsWith(QLatin1String("/pcversion/")))
            return ScriptedResponse::json(pcversion);
        if (r.path.endsWith(QLatin1String("/domain/")))
            return ScriptedResponse::json("{}");
        if (r.path.contains(QLatin1String("/content/"))) {
            const QString category = QString::fromUtf8(r.header("category"));
            const bool second = r.path.endsWith(QLatin1String("/page2"));
            if (failCategories.contains(category) || (second && failSecondPages))
                return ScriptedResponse::empty(500);
            // A search shows in the titles, so a test can tell listings apart.
            const QString search = r.queryValue(QStringLiteral("search")).value_or(QString());
            const QString label = search.isEmpty() ? category : category + QLatin1Char('[') + search + QLatin1Char(']');
            ScriptedResponse response = ScriptedResponse::json(page(label, second ? 2 : 1, !second));
            response.delayMs = delays.value(category);
            return response;
        }
        return ScriptedResponse::empty(404);
    }

    static QByteArray page(const QString &category, int number, bool hasNext)
    {
        QByteArray items;
        for (int i = 0; i < 3; ++i) {
            if (i)
                items += ',';
            items += QStringLiteral(R"({"id":"%1-%2-%3","title":"%1 %2.%3","year":"2001","genres":"Драма","rating":"7.1"})")
                         .arg(category).arg(number).arg(i).toUtf8();
        }
        const QByteArray next = hasNext ? QByteArray("\"content/page2\"") : QByteArray("null");
        return "{\"next_page\":" + next + ",\"items\":[" + items + "]}";
    }

    int count(const QString &pathSuffix, const QString &category = {}) const
    {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            n += r.path.endsWith(pathSuffix) && (category.isEmpty() || r.header("category") == category.toUtf8());
        return n;
    }
    std::optional<RecordedRequest> lastContentRequest() const
    {
        std::optional<RecordedRequest> last;
        for (const RecordedRequest &r : server.requests())
            if (r.path.contains(QLatin1String("/content/")))
                last = r;
        return last;
    }

    QByteArray pcversion = R"({"version":20503,"url":"https://127.0.0.1/setup.exe"})";
    QSet<QString> failCategories;
    bool failSecondPages = false;
    QHash<QString, int> delays;

    QTemporaryDir dir;
    TestCertificates certs;
    ScriptedHttpServer server;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<MainRepository> repository;
    std::unique_ptr<AppViewModel> appViewModel;
    std::unique_ptr<AppRouter> router;
};
