/*
 * Answers the application's HTTP requests from a scripted server and keeps a record a test can
 * query. Each request goes through answer(), which picks a reply by path and builds film listings
 * with page(). The public fields are read at the time of the request, so a change made in mid-test
 * applies from the next request on.
 */
#pragma once

#include "storage_test_env.h"

#include "navigation/app_router.h"
#include "state/app_view_model.h"

#include <QUrlQuery>

/// The home screen's environment: the storage layer on the catalogue
/// address (127.0.0.1) only, plus the application state and the router.
/// By default every category has two pages of three films and pcversion/
/// announces nothing newer.
class HomeTestEnv : public StorageTestEnv {
public:
    HomeTestEnv() : StorageTestEnv({"127.0.0.1"}, [](AppConfig &c) { c.faqUrl = QStringLiteral("https://127.0.0.1:1/faq.html"); })
    {
        // The router receives a raw pointer to the view model, so the view model must exist first.
        // The members are declared in the same order, which destroys the router before it.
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
            // A listed category fails on both pages, while failSecondPages lets the first page
            // through and breaks only the continuation. These failures return before the delay is
            // set, so they arrive without it.
            if (failCategories.contains(category) || (second && failSecondPages))
                return ScriptedResponse::empty(500);
            // A search shows in the titles, so a test can tell listings apart.
            const QString search = r.queryValue(QStringLiteral("search")).value_or(QString());
            // Category "a" searched for "b" gets the label "a[b]", and its first title becomes
            // "a[b] 1.0".
            const QString label = search.isEmpty() ? category : category + QLatin1Char('[') + search + QLatin1Char(']');
            ScriptedResponse response = ScriptedResponse::json(page(label, second ? 2 : 1, !second));
            // A category without an entry gets 0, so there is no delay.
            response.delayMs = delays.value(category);
            return response;
        }
        return ScriptedResponse::empty(404);
    }

    // Builds one listing of three films whose ids carry category, page and index: page("a", 2,
    // false) yields a-2-0, a-2-1 and a-2-2 with a null next_page. Ids therefore never repeat
    // between the two pages of a category.
    static QByteArray page(const QString &category, int number, bool hasNext)
    {
        QByteArray items;
        for (int i = 0; i < 3; ++i) {
            if (i)
                items += ',';
            items += QStringLiteral(R"({"id":"%1-%2-%3","title":"%1 %2.%3","year":"2001","genres":"Драма","rating":"7.1"})")
                         .arg(category)
                         .arg(number)
                         .arg(i)
                         .toUtf8();
        }
        // The quotes are part of the value because null has to go into the JSON bare. The address
        // ends in "/page2", which is what answer() recognises as the second page.
        const QByteArray next = hasNext ? QByteArray("\"content/page2\"") : QByteArray("null");
        return "{\"next_page\":" + next + ",\"items\":[" + items + "]}";
    }

    // Counts recorded requests whose path ends in pathSuffix; an empty category matches them all.
    // Since it compares the end of the path, a suffix for the first page does not count requests
    // for page2.
    int count(const QString &pathSuffix, const QString &category = {}) const
    {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            n += r.path.endsWith(pathSuffix) && (category.isEmpty() || r.header("category") == category.toUtf8());
        return n;
    }
    // Scans the whole record and keeps the latest match, so the result is empty until a listing
    // has been requested.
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

    std::unique_ptr<AppViewModel> appViewModel;
    std::unique_ptr<AppRouter> router;
};
