/*
 * Keeps the navigation history as a stack of resolved routes and announces each change through
 * signals. The open methods turn their arguments into a location string, with extra data where a
 * string is not enough, and end in push(); drawer choices may instead replace the whole stack
 * through go(). The stack is changed before signals are emitted, so a slot reading it sees the new
 * state. The specific signal comes first, then stackChanged.
 */
#include "navigation/app_router.h"

#include "data/dto/collection_overview.h"
#include "data/dto/movie_dto.h"
#include "data/dto/tv_channel.h"
#include "data/dto/update_check_result.h"
#include "navigation/drawer_destination.h"
#include "state/app_view_model.h"

AppRouter::AppRouter(AppViewModel *appViewModel, QObject *parent) : QObject(parent), m_appViewModel(appViewModel)
{
    // The stack starts with one entry and back() refuses to remove the last, so it does not become
    // empty.
    m_stack.append(RouteTable::resolve(QString::fromLatin1(kInitialLocation)));
}

QVariantList AppRouter::entriesVariant() const
{
    // A snapshot from the bottom of the stack to the top; later navigation does not alter a list
    // already returned.
    QVariantList out;
    out.reserve(m_stack.size());
    for (const RouteEntry &e : m_stack)
        out.append(e.toVariantMap());
    return out;
}

void AppRouter::go(const QString &location, const QVariant &extra)
{
    m_stack = {RouteTable::resolve(location, extra)};
    emit replaced(m_stack.last().toVariantMap());
    emit stackChanged();
}

void AppRouter::push(const QString &location, const QVariant &extra)
{
    m_stack.append(RouteTable::resolve(location, extra));
    emit pushed(m_stack.last().toVariantMap());
    emit stackChanged();
}

bool AppRouter::back()
{
    // At the root nothing changes and no signal is sent; false tells the caller that the step back
    // was not taken.
    if (m_stack.size() <= 1)
        return false;
    m_stack.removeLast();
    emit popped();
    emit stackChanged();
    return true;
}

namespace {
struct DrawerRoute {
    DrawerDestination::Code code;
    const char *location;
};

// Codes 0 and below replace the stack, positive ones push.
constexpr DrawerRoute kDrawerRoutes[] = {
    {DrawerDestination::Videos, "/x"},    {DrawerDestination::TvChannels, "/j"}, {DrawerDestination::Collections, "/p"},
    {DrawerDestination::Settings, "/s"},  {DrawerDestination::History, "/i"},    {DrawerDestination::Subscriptions, "/g"},
    {DrawerDestination::Favorites, "/z"}, {DrawerDestination::Downloads, "/c"},  {DrawerDestination::Playlist, "/d"},
    {DrawerDestination::About, "/v"},
};
} // namespace

// An unknown code gives an empty string, which navigateAppDrawerDestination treats as nothing to
// do.
QString AppRouter::drawerLocation(int code)
{
    for (const DrawerRoute &route : kDrawerRoutes) {
        if (route.code == code)
            return QString::fromLatin1(route.location);
    }
    return {};
}

void AppRouter::navigateAppDrawerDestination(int code)
{
    const QString location = drawerLocation(code);
    if (location.isEmpty())
        return;
    // Relies on the numeric order of the codes: giving a destination a value on the other side of
    // Videos changes whether it clears the history.
    if (code <= DrawerDestination::Videos)
        go(location);
    else
        push(location);
}

void AppRouter::openMovie(const MovieDto &movie)
{
    // The location "/n" names no movie, so the selection has to be set before push() emits its
    // signals.
    if (m_appViewModel)
        m_appViewModel->setSelectedMovie(movie);
    push(QStringLiteral("/n"));
}

void AppRouter::openMovieById(const QString &id)
{
    // As in openMovie, the view model is told first because the id is not part of the route.
    if (m_appViewModel)
        m_appViewModel->openMovieById(id);
    push(QStringLiteral("/n"));
}

void AppRouter::play(const QString &address)
{
    // Encoded as one component, since a slash or question mark in the address would otherwise read
    // as route syntax.
    push(QStringLiteral("/u/") + RouteTable::encodePathComponent(address));
}

void AppRouter::openProfile()
{
    push(QStringLiteral("/s"));
}

void AppRouter::openPerson(qint64 id)
{
    push(QStringLiteral("/p/") + QString::number(id));
}

void AppRouter::openUpdate(const UpdateCheckResult &update)
{
    // Absent optionals become empty strings, which openUpdateWith leaves out of the query.
    openUpdateWith(update.url, update.version, update.sha256.value_or(QString()), update.signature.value_or(QString()));
}

void AppRouter::openUpdateWith(const QString &url, qint64 version, const QString &sha256, const QString &signature)
{
    QString location = QStringLiteral("/b?url=") + RouteTable::encodeQueryComponent(url) + QStringLiteral("&version=")
        + QString::number(version);
    // Omitting an empty value keeps "not supplied" distinct from a supplied one when the route is
    // read.
    if (!sha256.isEmpty())
        location += QStringLiteral("&sha256=") + RouteTable::encodeQueryComponent(sha256);
    if (!signature.isEmpty())
        location += QStringLiteral("&signature=") + RouteTable::encodeQueryComponent(signature);
    push(location);
}

void AppRouter::openCollection(const CollectionOverview &collection)
{
    openCollectionWith(collection.id, collection.title);
}

void AppRouter::openCollectionWith(qint64 id, const QString &title)
{
    push(QStringLiteral("/p/c/") + QString::number(id) + QStringLiteral("?title=") + RouteTable::encodeQueryComponent(title));
}

void AppRouter::openChannel(const QString &address, const std::optional<qint64> &categoryId,
                            const std::optional<qint64> &channelId, const TvChannel &channel,
                            const std::optional<qint64> &programmeStart)
{
    // An absent id still gets its key, with an invalid QVariant as value, whereas "start" is left
    // out entirely. The channel travels in extra because it is an object, not text.
    const auto optional = [](const std::optional<qint64> &v) { return v ? QVariant::fromValue(*v) : QVariant(); };
    QVariantMap extra{{QStringLiteral("u"), address},
                      {QStringLiteral("o"), optional(categoryId)},
                      {QStringLiteral("p"), optional(channelId)},
                      {QStringLiteral("channel"), QVariant::fromValue(channel)}};
    if (programmeStart)
        extra.insert(QStringLiteral("start"), QVariant::fromValue(*programmeStart));
    push(QStringLiteral("/k"), extra);
}

void AppRouter::openTvGuide(qint64 categoryId)
{
    // A negative id means no category: -1 gives "/j/g", while 0 is a real id and gives "/j/g?o=0".
    push(categoryId < 0 ? QStringLiteral("/j/g") : QStringLiteral("/j/g?o=%1").arg(categoryId));
}

std::unique_ptr<AppRouter> createAppRouter(AppViewModel *appViewModel)
{
    // Created without a QObject parent, so the returned pointer is the sole owner; a parent as
    // well could delete the router twice.
    return std::make_unique<AppRouter>(appViewModel);
}
