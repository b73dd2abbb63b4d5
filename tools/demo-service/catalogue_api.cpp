#include "catalogue_api.h"

#include "live_tv.h"
#include "player_pages.h"
#include "sample_accounts.h"
#include "sample_catalogue.h"

#include <QDate>
#include <QRegularExpression>

using nlohmann::json;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

HttpResponse success()
{
    return HttpResponse::json({{"success", true}});
}

// For refusals the client reads from the body: success is false and status_message holds the text.
// No status code is passed, in contrast to the 401 and 404 answers.
HttpResponse failure(const QString &message)
{
    return HttpResponse::json({{"success", false}, {"status_message", s(message)}});
}

} // namespace

CatalogueApi::CatalogueApi(const DemoConfig &config, SampleCatalogue &catalogue, SampleAccounts &accounts, const LiveTv &tv,
                           const PlayerPages &pages)
    : m_config(config), m_catalogue(catalogue), m_accounts(accounts), m_tv(tv), m_pages(pages)
{ }

std::optional<HttpResponse> CatalogueApi::refuse(const HttpRequest &request) const
{
    // Both token forms are accepted: with "Bearer " and bare.
    QByteArray auth = request.header("authorization");
    if (auth.startsWith("Bearer "))
        auth = auth.mid(7);
    if (auth != m_config.apiToken.toUtf8())
        return HttpResponse::json({{"success", false}, {"status_message", "Invalid API token"}, {"detail", "Invalid token."}},
                                  401);
    const QString key = QString::fromUtf8(request.header("userkey")).trimmed();
    if (!key.isEmpty() && !m_accounts.find(key))
        return HttpResponse::json({{"success", false},
                                   {"status_message", s(QStringLiteral("Ключ пользователя не найден"))},
                                   {"detail", "Unknown user key."}},
                                  401);
    return std::nullopt;
}

// Routes are tried from top to bottom and the first match answers. The patterns are anchored at
// both ends, so "content/12/" and "content/12/rating" cannot be taken for each other. They are
// static, so they are compiled once, on the first call.
HttpResponse CatalogueApi::handle(const HttpRequest &request, const QString &sub)
{
    static const QRegularExpression filmRe(QStringLiteral("^content/(\\d+)/$"));
    static const QRegularExpression ratingRe(QStringLiteral("^content/(\\d+)/rating$"));
    static const QRegularExpression castRe(QStringLiteral("^cast/(\\d+)/$"));
    static const QRegularExpression collectionRe(QStringLiteral("^collections/(\\d+)/$"));
    static const QRegularExpression channelsRe(QStringLiteral("^channels/(\\d+)$"));
    static const QRegularExpression channelRe(QStringLiteral("^channels/(\\d+)/(\\d+)$"));
    const bool get = request.method == "GET" || request.method == "HEAD";

    if (sub == QLatin1String("content/") && get)
        return content(request);
    if (auto m = filmRe.match(sub); m.hasMatch() && get) {
        const SampleFilm *f = m_catalogue.film(m.captured(1).toInt());
        return f ? HttpResponse::json(m_catalogue.fullRecord(*f)) : HttpResponse::error(404, "Фильм не найден");
    }
    // Unlike the other routes, this one matches whatever the method is, so a wrong method gets 405
    // here and not the final 404.
    if (auto m = ratingRe.match(sub); m.hasMatch()) {
        if (request.method != "POST")
            return HttpResponse::error(405, "POST only");
        const SampleFilm *f = m_catalogue.film(m.captured(1).toInt());
        if (!f)
            return HttpResponse::error(404, "Фильм не найден");
        // With exceptions turned off, broken JSON gives a discarded value. That is not an object,
        // so it ends in the 400 below like a missing rating, a text "7" or a 7.5.
        const auto body = json::parse(request.body.toStdString(), nullptr, false);
        if (!body.is_object() || !body.contains("rating") || !body["rating"].is_number_integer())
            return HttpResponse::error(400, "rating: integer expected");
        const int rating = body["rating"].get<int>();
        if (rating < 1 || rating > 10)
            return HttpResponse::error(400, "rating: 1 to 10");
        return HttpResponse::json(m_catalogue.rate(f->id, rating));
    }
    if (auto m = castRe.match(sub); m.hasMatch() && get) {
        const SamplePerson *p = m_catalogue.person(m.captured(1).toInt());
        if (p)
            return HttpResponse::json(m_catalogue.castRecord(*p));
        // A person without a full record may still have a sparse one; 404 is given only when that
        // is null too.
        const json sparse = m_catalogue.sparseCastRecord(m.captured(1).toInt());
        return sparse.is_null() ? HttpResponse::error(404, "Персона не найдена") : HttpResponse::json(sparse);
    }
    if (sub == QLatin1String("collections/") && get)
        return HttpResponse::json(m_catalogue.collectionsRoot());
    if (auto m = collectionRe.match(sub); m.hasMatch() && get) {
        const json c = m_catalogue.collection(m.captured(1).toInt());
        return c.is_null() ? HttpResponse::error(404, "Подборка не найдена") : HttpResponse::json(c);
    }
    if (sub == QLatin1String("domain/") && get)
        return domain();
    if (sub == QLatin1String("regkey/") && get) {
        // The code joins the last three digits of the Julian day with a counter raised on every
        // request. On day 2460123 the first code is "reg123x1" and the next "reg123x2", so two
        // requests to this object never share one that day.
        const QString code = QStringLiteral("reg%1x%2").arg(QDate::currentDate().toJulianDay() % 1000).arg(++m_regCounter);
        const QString origin = m_config.origin(m_config.catalogueHost);
        return HttpResponse::json({{"qrpic", s(origin + QStringLiteral("/img/qr/%1.png").arg(code))},
                                   {"qrlink", s(origin + QStringLiteral("/register?code=") + code)}});
    }
    if (sub == QLatin1String("channels/") && get)
        return HttpResponse::json(m_tv.categories());
    if (auto m = channelsRe.match(sub); m.hasMatch() && get) {
        const json list = m_tv.channelList(m.captured(1).toInt());
        return list.is_null() ? HttpResponse::error(404, "Категория не найдена") : HttpResponse::json(list);
    }
    if (auto m = channelRe.match(sub); m.hasMatch() && get) {
        const SampleChannel *c = m_tv.channel(m.captured(2).toInt());
        // The channel is looked up by its own id alone, so the category in the path is compared
        // separately. A real channel under another category's number is a 404.
        if (!c || c->category != m.captured(1).toInt())
            return HttpResponse::error(404, "Канал не найден");
        return HttpResponse::json(m_tv.channelRecord(*c, true));
    }
    if (sub.startsWith(QLatin1String("comments/"))) {
        static const QRegularExpression commentsRe(QStringLiteral("^comments/(\\d+)/$"));
        const auto m = commentsRe.match(sub);
        // A path that does not fit the pattern leaves the film null and shares the 404 for an
        // unknown film.
        const SampleFilm *f = m.hasMatch() ? m_catalogue.film(m.captured(1).toInt()) : nullptr;
        if (!f)
            return HttpResponse::error(404, "Фильм не найден");
        if (get)
            return HttpResponse::json(m_catalogue.comments(f->id));
        // Reading needs no account. Any method other than GET or HEAD adds a comment, which takes
        // a user because the comment is stored under that name.
        const SampleUser *user = m_accounts.find(QString::fromUtf8(request.header("userkey")));
        if (!user)
            return failure(QStringLiteral("Войдите, чтобы оставить комментарий"));
        const QString text = request.queryValue(QStringLiteral("add")).trimmed();
        if (text.isEmpty())
            return failure(QStringLiteral("Комментарий пуст"));
        m_catalogue.addComment(f->id, user->name, text);
        return success();
    }
    if (sub.startsWith(QLatin1String("user/")) || sub == QLatin1String("orders/") || sub == QLatin1String("notif/"))
        return account(request, sub);
    // Also reached when a known path comes with a method its branch does not take, such as POST on
    // "content/".
    return HttpResponse::error(404, "Unknown endpoint");
}

HttpResponse CatalogueApi::content(const HttpRequest &request) const
{
    const QString category = QString::fromUtf8(request.header("category")).trimmed().toLower();
    static const QStringList known = {QStringLiteral("all"),   QStringLiteral("movies"), QStringLiteral("series"),
                                      QStringLiteral("toons"), QStringLiteral("anime"),  QStringLiteral("documentary"),
                                      QStringLiteral("show"),  QStringLiteral("adult")};
    if (!category.isEmpty() && !known.contains(category))
        return HttpResponse::error(400, "Unknown category");
    const bool ageRestricted = request.header("age-restricted") == "true";
    const auto films = m_catalogue.select(category, request.query, ageRestricted);
    const int page = qMax(1, request.queryValue(QStringLiteral("page")).toInt());
    const qsizetype from = qsizetype(page - 1) * SampleCatalogue::kPageSize;
    json items = json::array();
    for (qsizetype i = from; i < films.size() && i < from + SampleCatalogue::kPageSize; ++i)
        items.push_back(m_catalogue.listItem(*films[i]));
    json answer{{"items", items}};
    if (from + SampleCatalogue::kPageSize < films.size())
        answer["next_page"] =
            s(m_config.origin(m_config.catalogueHost) + QStringLiteral("/api-vyx/content/?page=%1").arg(page + 1));
    else
        answer["next_page"] = category == QLatin1String("series") ? json(nullptr) : json("");
    return HttpResponse::json(answer);
}

HttpResponse CatalogueApi::domain() const
{
    const QString catalogue = m_config.origin(m_config.catalogueHost);
    return HttpResponse::json({
        {"main_domain", s(m_config.hostPort(m_config.torrentHost))},
        // One address with its double slash reduced to one, as the service sometimes sends.
        {"adver_domain", s(QStringLiteral("https:/") + m_config.hostPort(m_config.adverHost) + QLatin1Char('/'))},
        {"api_ccdn", s(franchiseToken())},
        {"domain_ccdn", s(m_config.origin(m_config.franchiseHost))},
        {"blocked_domains", {s(m_pages.premiumBannerRule()), "*.promo.vyx.example"}},
        {"blocked_adver", {s(m_config.adverHost), "*.ads.vyx.example", s(m_config.adverHost)}},
        {"adv_block", {s(m_pages.popunderUrl())}},
        {"prem_block", {s(QStringLiteral(" ") + m_pages.prerollUrl() + QStringLiteral(" "))}},
        {"watch_link",
         s(QStringLiteral("https:/") + m_config.hostPort(m_config.playerPagesHost) + QStringLiteral("/video.watch.php"))},
        {"download_link",
         s(m_config.origin(m_config.downloadHosts.value(1, m_config.downloadHosts.value(0)))
           + QStringLiteral("/video.download.php?link="))},
        {"tv_alert", s(catalogue + QStringLiteral("/tv-alert.html"))},
        {"tv_alert_link", s(catalogue + QStringLiteral("/tv-alert.html#more"))},
        {"pro_link", s(catalogue + QStringLiteral("/pro"))},
        {"servers",
         json::array(
             {{{"_id", 35}, {"name", s(QStringLiteral("Москва"))}, {"domain", s(m_config.hostPort(m_config.catalogueHost))}},
              {{"_id", nullptr},
               {"id", 29},
               {"name", s(QStringLiteral("Амстердам"))},
               {"domain", s(m_config.hostPort(m_config.torrentHost))}},
              {{"id", "5"}, {"domain", s(m_config.hostPort(m_config.catalogueHost))}}})},
    });
}

HttpResponse CatalogueApi::account(const HttpRequest &request, const QString &sub)
{
    SampleUser *user = m_accounts.find(QString::fromUtf8(request.header("userkey")));
    if (!user)
        return HttpResponse::json({{"success", false},
                                   {"status_message", s(QStringLiteral("Требуется ключ пользователя"))},
                                   {"detail", "Authentication credentials were not provided."}},
                                  401);
    const bool get = request.method == "GET" || request.method == "HEAD";
    if (sub == QLatin1String("user/") && get)
        return HttpResponse::json(m_accounts.userRecord(*user));
    if (sub == QLatin1String("user/devices/") && get) {
        const QString device = QString::fromUtf8(request.header("device-id")).trimmed();
        if (request.hasQueryItem(QStringLiteral("add"))) {
            if (device.isEmpty())
                return failure(QStringLiteral("Не передан идентификатор устройства"));
            if (user->devices.contains(device))
                return success();
            if (user->devices.size() >= SampleAccounts::kDeviceLimit)
                return failure(QStringLiteral("Достигнут лимит устройств (%1)").arg(SampleAccounts::kDeviceLimit));
            user->devices << device;
            return success();
        }
        if (request.hasQueryItem(QStringLiteral("del"))) {
            if (!user->devices.removeAll(device))
                return failure(QStringLiteral("Устройство не привязано"));
            return success();
        }
        json list = json::array();
        for (const QString &d : std::as_const(user->devices))
            list.push_back(s(d));
        return HttpResponse::json({{"devices", list}});
    }
    if (sub == QLatin1String("orders/")) {
        if (get)
            return HttpResponse::json(user->orders);
        const QString text = request.queryValue(QStringLiteral("add")).trimmed();
        if (text.isEmpty())
            return failure(QStringLiteral("Текст запроса пуст"));
        user->orders.push_back({{"date", s(QDate::currentDate().toString(Qt::ISODate))},
                                {"text", s(text)},
                                {"approved", 0},
                                {"movie_id", ""},
                                {"movie_title", ""}});
        return success();
    }
    if (sub == QLatin1String("notif/")) {
        if (get) {
            json list = json::array();
            for (const QString &id : std::as_const(user->notifications)) {
                const SampleFilm *f = m_catalogue.film(id.toInt());
                if (!f)
                    continue;
                json n{{"id", s(id)}, {"title", s(f->title)}, {"genres", s(f->genres.join(QStringLiteral(", ")))}};
                n[f->id % 2 ? "overl_rating" : "rating"] = s(QString::number(f->overall, 'f', 1));
                if (f->hasPoster)
                    n["poster"] = s(m_catalogue.posterUrl(f->id));
                list.push_back(n);
            }
            return HttpResponse::json({{"notif_list", list}});
        }
        if (request.hasQueryItem(QStringLiteral("add"))) {
            for (const QString &id : request.queryValue(QStringLiteral("add")).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!user->notifications.contains(id.trimmed()) && m_catalogue.film(id.trimmed().toInt()))
                    user->notifications << id.trimmed();
            return success();
        }
        if (request.hasQueryItem(QStringLiteral("del"))) {
            user->notifications.removeAll(request.queryValue(QStringLiteral("del")).trimmed());
            return success();
        }
        return failure(QStringLiteral("Неизвестное действие"));
    }
    return HttpResponse::error(404, "Unknown endpoint");
}

// Looks a film up by its collapse id and returns its player addresses. The token compared here is
// the one domain hands out as api_ccdn, so the two have to stay the same.
HttpResponse CatalogueApi::franchiseDetails(const HttpRequest &request) const
{
    if (request.path != QLatin1String("/franchise/details"))
        return HttpResponse::error(404, "Unknown endpoint");
    if (request.hasQueryItem(QStringLiteral("token")) && request.queryValue(QStringLiteral("token")) != franchiseToken())
        return HttpResponse::json({{"error", "invalid token"}}, 403);
    const SampleFilm *f = m_catalogue.filmByCollapse(request.queryValue(QStringLiteral("id")).trimmed());
    if (!f)
        return HttpResponse::json({{"error", "not found"}}, 404);
    return HttpResponse::json(m_catalogue.playerUrls(*f));
}

// Takes the film id from the file name, so "/t/data/12.json" gives the torrents of film 12. A path
// of another form and an unknown film get the same 404.
HttpResponse CatalogueApi::torrentList(const HttpRequest &request) const
{
    static const QRegularExpression re(QStringLiteral("^/t/data/(\\d+)\\.json$"));
    const auto m = re.match(request.path);
    const SampleFilm *f = m.hasMatch() ? m_catalogue.film(m.captured(1).toInt()) : nullptr;
    if (!f)
        return HttpResponse::json({{"error", "not found"}}, 404);
    return HttpResponse::json(m_catalogue.torrents(*f));
}
