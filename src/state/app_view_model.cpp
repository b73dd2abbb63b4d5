/*
 * Fetches the account and the service configuration through coroutines, keeps each result in an
 * optional member and answers the QML getters from those members on demand. The constructor and
 * the start methods launch a load and return at once, so its result shows up later through
 * changed(). The premium flag and blocking lists are not stored, which keeps them in step with
 * whichever load finished last.
 */
#include "state/app_view_model.h"

#include "data/prefs/preferences.h"
#include "data/repository/main_repository.h"

#include <QJsonDocument>

namespace {

// Goes through JSON text; the replace handler substitutes invalid UTF-8, where the default one
// would throw. Anything but a JSON object yields an empty map.
QVariantMap toVariantMap(const Json &json)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace)))
        .toVariant()
        .toMap();
}

} // namespace

AppViewModel::AppViewModel(Preferences &preferences, MainRepository &repository, QObject *parent)
    : QObject(parent), m_preferences(&preferences), m_repository(&repository)
{
    const std::optional<QString> key = preferences.userKey();
    if (key && !key->isEmpty())
        loadUser(*key); // not awaited: start-up goes on
}

bool AppViewModel::isPremiumUser() const
{
    // Groups 1 to 3 count, so 0 and 4 do not, nor does a missing account.
    return m_user && m_user->group >= 1 && m_user->group <= 3;
}

QStringList AppViewModel::videoBlockedDomains() const
{
    return m_playerInfo ? m_playerInfo->videoBlockedDomains(isPremiumUser()) : QStringList();
}

QStringList AppViewModel::videoBlockedUrls() const
{
    return m_playerInfo ? m_playerInfo->videoBlockedUrls(isPremiumUser()) : QStringList();
}

QCoro::Task<void> AppViewModel::loadUser(std::optional<QString> userKey)
{
    // The object may be destroyed while the request runs, so no member may be touched after
    // co_await until this pointer is checked.
    QPointer<AppViewModel> self(this);
    std::optional<QString> key = userKey;
    // Only an absent key falls back to the stored one; an empty string skips the request and ends
    // with no user.
    if (!key && m_preferences)
        key = m_preferences->userKey();
    std::optional<UserDto> user;
    if (key && !key->isEmpty()) {
        user = co_await m_repository->networkManager().getUserDto(*key);
        if (!self)
            co_return;
        if (user && user->tvToken) {
            const QString token = user->tvToken->trimmed();
            if (!token.isEmpty() && m_preferences)
                m_preferences->setTvToken(token);
        }
    }
    // A lookup without a result also replaces the previous account.
    m_user = std::move(user);
    emit changed();
}

QCoro::Task<void> AppViewModel::loadPlayerInfo()
{
    if (m_playerInfoLoaded)
        co_return;
    QPointer<AppViewModel> self(this);
    std::optional<PlayerInfo> info = co_await m_repository->getPlayerInfo();
    if (!self)
        co_return;
    // Set only on success, so a failed load can be tried again.
    m_playerInfoLoaded = info.has_value();
    m_playerInfo = std::move(info);
    emit changed();
}

void AppViewModel::startLoadUser(const QString &userKey)
{
    loadUser(userKey.isEmpty() ? std::nullopt : std::optional<QString>(userKey));
}

void AppViewModel::startLoadPlayerInfo()
{
    loadPlayerInfo();
}

void AppViewModel::setUserDto(const std::optional<UserDto> &user)
{
    m_user = user;
    emit changed();
}

void AppViewModel::setSelectedMovie(const MovieDto &movie)
{
    m_selectedMovie = movie;
    emit changed();
}

void AppViewModel::openMovieById(const QString &id)
{
    MovieDto movie;
    movie.id = id;
    m_selectedMovie = movie;
    emit changed();
}

void AppViewModel::setSplashShown(bool shown)
{
    if (!shown || m_splashShown)
        return;
    m_splashShown = true;
    emit changed();
}

QVariantMap AppViewModel::userVariant() const
{
    return m_user ? toVariantMap(m_user->toJson()) : QVariantMap();
}

QVariantMap AppViewModel::playerInfoVariant() const
{
    return m_playerInfo ? toVariantMap(m_playerInfo->toJson()) : QVariantMap();
}

QVariantMap AppViewModel::selectedMovieVariant() const
{
    if (!m_selectedMovie)
        return {};
    QVariantMap map = toVariantMap(m_selectedMovie->toJson());
    // Written from the field itself, so the map has this key whatever toJson() puts out.
    map.insert(QStringLiteral("watchedTimestamp"), m_selectedMovie->watchedTimestamp);
    return map;
}

void AppViewModel::setStartNotice(const QString &notice)
{
    if (notice == m_startNotice)
        return;
    m_startNotice = notice;
    emit startNoticeChanged();
}
