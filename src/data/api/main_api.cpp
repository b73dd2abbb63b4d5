#include "data/api/main_api.h"

#include "core/app_config.h"
#include "core/http_error.h"
#include "core/state_error.h"
#include "data/api/response_type_error.h"
#include "data/dto/movie_rating_request.h"
#include "data/prefs/device_id.h"
#include "data/prefs/preferences.h"

#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QUrl>

Q_LOGGING_CATEGORY(lcMainApi, "vyx.mainapi")

namespace {

QString pathSegment(const QString &text)
{
    // Ids come from the service or the user; keep them inside one path segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Escapes separators too, so a value cannot start a new key: "a&b=c" becomes "a%26b%3Dc".
QString queryValue(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Adds extra, which must already be encoded, behind the query the url has: "page=2" and
// "year=2020" give "page=2&year=2020". A key present in both is sent twice.
QUrl withExtraQuery(QUrl url, const QString &extra)
{
    if (extra.isEmpty())
        return url;
    // Read fully encoded so that escapes in the existing query survive being joined and set again
    // in strict mode.
    const QString own = url.query(QUrl::FullyEncoded);
    url.setQuery(own.isEmpty() ? extra : own + QLatin1Char('&') + extra, QUrl::StrictMode);
    return url;
}

HttpRequest get(const QUrl &url)
{
    HttpRequest r;
    r.url = url;
    return r;
}

QPair<QByteArray, QByteArray> categoryHeader(const QString &value)
{
    return {QByteArrayLiteral("Category"), value.toUtf8()};
}

// None for an empty answer, which callers read as an empty object or list.
std::optional<JsonDocument> decodeBody(const HttpResponse &response)
{
    if (!response.declaresJson())
        throw ResponseTypeError(QStringLiteral("expected JSON, got \"%1\" (%2)")
                                    .arg(QString::fromLatin1(response.contentType))
                                    .arg(response.url.adjusted(QUrl::RemoveQuery).toString()));
    if (response.body.trimmed().isEmpty())
        return std::nullopt;
    auto document = JsonDocument::parse(response.body);
    if (!document)
        throw ResponseTypeError(
            QStringLiteral("the answer is not valid JSON (%1)").arg(response.url.adjusted(QUrl::RemoveQuery).toString()));
    return document;
}

// An empty answer and a literal JSON null both give a null value, which the caller's reader
// receives. Any other root that is not an object, such as a list or a number, throws.
JsonValue object(const std::optional<JsonDocument> &document)
{
    if (!document)
        return JsonValue();
    const JsonValue root = document->root();
    if (root.isNull())
        return root;
    if (!root.isObject())
        throw ResponseTypeError(QStringLiteral("expected a JSON object"));
    return root;
}

// The same rule for endpoints that answer with a list: null passes, an object throws.
JsonValue array(const std::optional<JsonDocument> &document)
{
    if (!document)
        return JsonValue();
    const JsonValue root = document->root();
    if (root.isNull())
        return root;
    if (!root.isArray())
        throw ResponseTypeError(QStringLiteral("expected a JSON list"));
    return root;
}

} // namespace

MainApi::MainApi(Preferences *prefs, QObject *parent) : QObject(parent), m_prefs(prefs)
{
    HttpClient::Options options;
    options.baseUrl = QUrl(AppConfig::instance().serviceBaseUrl());
    options.connectTimeout = std::chrono::seconds(15);
    options.receiveTimeout = std::chrono::seconds(30);
    options.interceptor = [this](QNetworkRequest &request) { intercept(request); };
    m_client = new HttpClient(std::move(options), this);
}

bool MainApi::hostMatches(const QString &host, const QString &serviceHost)
{
    if (host.isEmpty() || serviceHost.isEmpty())
        return false;
    return host.compare(serviceHost, Qt::CaseInsensitive) == 0
        || host.endsWith(QLatin1Char('.') + serviceHost, Qt::CaseInsensitive);
}

void MainApi::intercept(QNetworkRequest &request) const
{
    const AppConfig &config = AppConfig::instance();
    if (!hostMatches(request.url().host(), config.catalogueHost))
        return;
    request.setRawHeader("Authorization", "Bearer " + config.apiToken.toUtf8());
    request.setRawHeader("Accept", "application/json");
    // Read afresh: a sign-in or a change of child mode applies to the next request.
    const bool hideNsfw = m_prefs && m_prefs->hideNSFW();
    request.setRawHeader("age-restricted", hideNsfw ? "true" : "false");
    const std::optional<QString> key = m_prefs ? m_prefs->userKey() : std::nullopt;
    if (key && !key->isEmpty()) {
        request.setRawHeader("userkey", key->toUtf8());
        request.setRawHeader("Device-Id", DeviceId::getId().toUtf8());
        request.setRawHeader("Device-Name", DeviceId::getName().toUtf8());
    }
}

// Year "2020" with genre "a,b" gives "year=2020&genre=a%2Cb"; the comma inside the value is
// escaped as well.
QString MainApi::_contentQuery(const ContentFilters &f)
{
    QStringList parts;
    const auto text = [&parts](const char *key, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            parts << QLatin1String(key) + QLatin1Char('=') + queryValue(*value);
    };
    // Unlike an absent value, an explicit false is sent, as "false".
    const auto truth = [&parts](const char *key, const std::optional<bool> &value) {
        if (value)
            parts << QLatin1String(key) + QLatin1Char('=') + (*value ? QLatin1String("true") : QLatin1String("false"));
    };
    text("search", f.search);
    text("year", f.year);
    text("toyear", f.toYear);
    // A negative year adds no key, the same as an absent one; 0 is sent.
    if (f.excludeYear && *f.excludeYear >= 0)
        parts << QStringLiteral("exclude_year=") + QString::number(*f.excludeYear);
    text("country", f.country);
    text("genre", f.genre);
    text("exclude_rating", f.excludeRating);
    text("exclude_quality", f.excludeQuality);
    truth("original_audio", f.originalAudio);
    truth("age", f.age);
    return parts.join(QLatin1Char('&'));
}

QCoro::Task<std::optional<JsonDocument>> MainApi::getJson(HttpRequest request)
{
    const HttpResponse response = co_await m_client->send(std::move(request));
    co_return decodeBody(response);
}

QCoro::Task<MoviesPage> MainApi::getContent(Category category, ContentFilters filters)
{
    HttpRequest r = get(withExtraQuery(QUrl(QStringLiteral("content/")), _contentQuery(filters)));
    r.headers << categoryHeader(categoryApiValue(category));
    const std::optional<JsonDocument> json = co_await getJson(std::move(r));
    co_return MoviesPage::fromJson(object(json));
}

QCoro::Task<MoviesPage> MainApi::getContentNextPage(Category category, ContentFilters filters, QString nextPage)
{
    const QUrl page(nextPage.trimmed(), QUrl::TolerantMode);
    if (!page.isValid())
        throw ResponseTypeError(QStringLiteral("next page address is not valid"));
    HttpRequest r = get(withExtraQuery(page, _contentQuery(filters)));
    r.headers << categoryHeader(categoryApiValue(category));
    const std::optional<JsonDocument> json = co_await getJson(std::move(r));
    co_return MoviesPage::fromJson(object(json));
}

QCoro::Task<MovieDto> MainApi::getMovie(QString id)
{
    HttpRequest r = get(QUrl(QStringLiteral("content/") + pathSegment(id) + QLatin1Char('/')));
    r.headers << categoryHeader(QStringLiteral("all"));
    const std::optional<JsonDocument> json = co_await getJson(std::move(r));
    co_return MovieDto::fromJson(object(json));
}

QCoro::Task<MovieRatingResponse> MainApi::rateMovie(QString id, qint64 rating)
{
    HttpRequest r = get(QUrl(QStringLiteral("content/") + pathSegment(id) + QStringLiteral("/rating")));
    r.method = "POST";
    r.headers << categoryHeader(QStringLiteral("all"));
    r.contentType = "application/json";
    r.body = jsonBytes(MovieRatingRequest{rating}.toJson());
    const std::optional<JsonDocument> json = co_await getJson(std::move(r));
    co_return MovieRatingResponse::fromJson(object(json));
}

QCoro::Task<CastFullDto> MainApi::getCast(qint64 id)
{
    const std::optional<JsonDocument> json = co_await getJson(get(QUrl(QStringLiteral("cast/%1/").arg(id))));
    co_return CastFullDto::fromJson(object(json));
}

QCoro::Task<CollectionsRoot> MainApi::getCollections()
{
    const std::optional<JsonDocument> json = co_await getJson(get(QUrl(QStringLiteral("collections/"))));
    co_return CollectionsRoot::fromJson(object(json));
}

QCoro::Task<CollectionItems> MainApi::getCollection(qint64 id)
{
    const std::optional<JsonDocument> json = co_await getJson(get(QUrl(QStringLiteral("collections/%1/").arg(id))));
    co_return CollectionItems::fromJson(object(json));
}

QCoro::Task<PlayerInfo> MainApi::getDomain()
{
    const std::optional<JsonDocument> json = co_await getJson(get(QUrl(QStringLiteral("domain/"))));
    co_return PlayerInfo::fromJson(object(json));
}

QCoro::Task<RegistrationInfo> MainApi::getRegKey()
{
    const std::optional<JsonDocument> json = co_await getJson(get(QUrl(QStringLiteral("regkey/"))));
    co_return RegistrationInfo::fromJson(object(json));
}

QCoro::Task<QList<TvChannelCategory>> MainApi::getChannels()
{
    const std::optional<JsonDocument> json = co_await getJson(get(QUrl(QStringLiteral("channels/"))));
    co_return lenient::readList<TvChannelCategory>(array(json));
}

QCoro::Task<QList<TvChannel>> MainApi::getChannelsByCategory(qint64 categoryId)
{
    const std::optional<JsonDocument> json = co_await getJson(get(QUrl(QStringLiteral("channels/%1").arg(categoryId))));
    co_return lenient::readList<TvChannel>(array(json));
}

QCoro::Task<TvChannel> MainApi::getChannel(qint64 categoryId, qint64 channelId)
{
    const std::optional<JsonDocument> json =
        co_await getJson(get(QUrl(QStringLiteral("channels/%1/%2").arg(categoryId).arg(channelId))));
    co_return TvChannel::fromJson(object(json));
}

QCoro::Task<QList<TorrentUrl>> MainApi::getTorrentUrls(QString mainDomain, QString id)
{
    const QUrl url(QStringLiteral("https://") + mainDomain.trimmed() + QStringLiteral("/t/data/") + pathSegment(id)
                   + QStringLiteral(".json"));
    if (!url.isValid() || url.host().isEmpty())
        throw ResponseTypeError(QStringLiteral("torrent host is not a valid address: ") + mainDomain);
    const std::optional<JsonDocument> json = co_await getJson(get(url));
    co_return lenient::readList<TorrentUrl>(array(json));
}

QCoro::Task<MoviePlayerUrls> MainApi::getPlayerUrls(QString collapseId, std::optional<QString> token)
{
    const AppConfig &config = AppConfig::instance();
    QUrl url(QStringLiteral("https://") + config.authority(config.franchiseHost) + QStringLiteral("/franchise/details"));
    QStringList query;
    if (token && !token->isEmpty())
        query << QStringLiteral("token=") + queryValue(*token);
    query << QStringLiteral("id=") + queryValue(collapseId);
    url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    const std::optional<JsonDocument> json = co_await getJson(get(url));
    co_return MoviePlayerUrls::fromJson(object(json));
}

QCoro::Task<UpdateCheckResult> MainApi::checkVersion()
{
    HttpRequest r = get(QUrl(QStringLiteral("pcversion/")));
    // The service offers the package built for the asking platform.
#if defined(Q_OS_WIN)
    const QByteArray platform = QByteArrayLiteral("windows");
#elif defined(Q_OS_MACOS)
    const QByteArray platform = QByteArrayLiteral("macos");
#else
    const QByteArray platform = QByteArrayLiteral("linux");
#endif
    r.headers.append(qMakePair(QByteArrayLiteral("Platform"), platform));
    // Lets a 404 with a JSON body, for example, reach the checks below; from 500 up send() still
    // throws HttpError.
    r.acceptStatus = [](int status) { return status < 500; };
    const HttpResponse response = co_await m_client->send(std::move(r));

    std::optional<Json> json;
    if (response.declaresJson() && !response.body.trimmed().isEmpty())
        json = parseJson(response.body);
    // A parsed answer is logged whole, anything else cut to its first 2000 bytes.
    const QString data = json ? jsonText(*json) : QString::fromUtf8(response.body.left(2000));
    qCInfo(lcMainApi).noquote() << QStringLiteral("MainApi.pcversion status=%1 data=%2").arg(response.status).arg(data);

    if (json && json->is_object()) {
        // A key whose value is null counts as missing.
        const auto present = [&json](const char *key) {
            const auto it = json->find(key);
            return it != json->end() && !it->is_null();
        };
        if (present("version") && present("url"))
            co_return UpdateCheckResult::fromJson(*json);
        throw StateError(QStringLiteral("pcversion/ JSON missing version or url: ") + jsonText(*json));
    }
    // Reached for an empty body, an undeclared or unparsable one, and also for JSON that is not an
    // object, such as a list.
    throw StateError(QStringLiteral("pcversion/ returned empty or non-JSON body (status=%1). "
                                    "Deploy the pcversion case on the API.")
                         .arg(response.status));
}
