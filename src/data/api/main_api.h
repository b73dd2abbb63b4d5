#pragma once

#include "data/api/content_filters.h"
#include "data/api/http_client.h"
#include "data/dto/cast_full_dto.h"
#include "data/dto/category.h"
#include "data/dto/collection_items.h"
#include "data/dto/collections_root.h"
#include "data/dto/movie_dto.h"
#include "data/dto/movie_player_urls.h"
#include "data/dto/movie_rating_response.h"
#include "data/dto/movies_page.h"
#include "data/dto/player_info.h"
#include "data/dto/registration_info.h"
#include "data/dto/torrent_url.h"
#include "data/dto/tv_channel.h"
#include "data/dto/tv_channel_category.h"
#include "data/dto/json_document.h"
#include "data/dto/update_check_result.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class Preferences;

/// The JSON client of the catalogue service. Failures raise: HttpError for
/// transport failures and statuses outside 200–299 (401 included),
/// ResponseTypeError for answers of the wrong shape, StateError from
/// checkVersion().
class MainApi : public QObject {
    Q_OBJECT
public:
    /// prefs is read on every request (child mode, user key).
    explicit MainApi(Preferences *prefs, QObject *parent = nullptr);

    QCoro::Task<MoviesPage> getContent(Category category, ContentFilters filters);
    QCoro::Task<MoviesPage> getContentNextPage(Category category, ContentFilters filters, QString nextPage);
    QCoro::Task<MovieDto> getMovie(QString id);
    QCoro::Task<MovieRatingResponse> rateMovie(QString id, qint64 rating);
    QCoro::Task<CastFullDto> getCast(qint64 id);
    QCoro::Task<CollectionsRoot> getCollections();
    QCoro::Task<CollectionItems> getCollection(qint64 id);
    QCoro::Task<PlayerInfo> getDomain();
    QCoro::Task<RegistrationInfo> getRegKey();
    QCoro::Task<QList<TvChannelCategory>> getChannels();
    QCoro::Task<QList<TvChannel>> getChannelsByCategory(qint64 categoryId);
    QCoro::Task<TvChannel> getChannel(qint64 categoryId, qint64 channelId);
    QCoro::Task<QList<TorrentUrl>> getTorrentUrls(QString mainDomain, QString id);
    QCoro::Task<MoviePlayerUrls> getPlayerUrls(QString collapseId, std::optional<QString> token);
    /// Every status below 500 is an answer; see the class comment for failures.
    QCoro::Task<UpdateCheckResult> checkVersion();

    /// The encoded filter query, keys in their fixed order; "" without filters.
    static QString _contentQuery(const ContentFilters &filters);
    /// True for the catalogue host itself or a "."-separated subdomain of it.
    static bool hostMatches(const QString &host, const QString &serviceHost);

    HttpClient &client() { return *m_client; }

private:
    void intercept(QNetworkRequest &request) const;
    QCoro::Task<std::optional<JsonDocument>> getJson(HttpRequest request);

    QPointer<Preferences> m_prefs;
    HttpClient *m_client;
};
