/*
 * Loads channel categories, then the channels of one tab, and hands a chosen channel to the player
 * or to an outside address. start() obtains the backend and loads the categories, which in turn
 * selects the first one. Each tab choice raises m_selection, and a reply is kept only while its
 * number is still the current one. Search and pin order are applied when the list is read, so
 * m_channels stays in the order it was loaded. Coroutines hold the backend by shared pointer and
 * check a QPointer after waiting, because the view model may be destroyed meanwhile.
 */
#include "ui/screens/tvchannels/tv_channels_view_model.h"

#include "data/prefs/preferences.h"
#include "navigation/app_router.h"
#include "state/app_view_model.h"
#include "state/livetv/app_live_tv_backend.h"
#include "state/livetv/live_tv_backend.h"
#include "ui/screens/tvchannels/url_opener.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTvChannels, "vyx.tvchannels")

TvChannelsViewModel::TvChannelsViewModel(QObject *parent)
    : ScreenController(parent), m_opener(std::make_shared<DesktopUrlOpener>())
{ }

TvChannelsViewModel::TvChannelsViewModel(std::shared_ptr<LiveTvBackend> backend, std::shared_ptr<UrlOpener> opener,
                                         QObject *parent)
    : ScreenController(parent), m_backend(std::move(backend)), m_opener(std::move(opener))
{ }

TvChannelsViewModel::~TvChannelsViewModel() = default;

void TvChannelsViewModel::appViewModelSet(AppViewModel *previous)
{
    // The old object is disconnected first, otherwise its changes would still raise accountChanged
    // here.
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (m_appViewModel)
        connect(m_appViewModel, &AppViewModel::changed, this, &TvChannelsViewModel::accountChanged);
    emit accountChanged();
}

void TvChannelsViewModel::preferencesSet(Preferences *)
{
    emit accountChanged();
}

void TvChannelsViewModel::ensureBackend()
{
    // A backend given to the constructor is kept; only without one is it built from the shared
    // objects.
    if (!m_backend)
        m_backend = AppLiveTvBackend::fromShared(m_repository, m_appViewModel, m_preferences);
}

void TvChannelsViewModel::start()
{
    if (m_started)
        return;
    ensureBackend();
    if (!m_backend) {
        qCWarning(lcTvChannels).noquote() << "TvChannelsScreen: started without repository, state or settings";
        return;
    }
    // Set only once a backend exists, so a start() that came too early can be repeated.
    m_started = true;
    _loadCategories();
}

QCoro::Task<void> TvChannelsViewModel::_loadCategories()
{
    QPointer<TvChannelsViewModel> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    const std::optional<QList<TvChannelCategory>> categories = co_await backend->categories();
    if (!self)
        co_return;
    // A failed request becomes an empty list, and noteFailure() is what tells it apart from a list
    // that really is empty.
    m_categories = categories.value_or(QList<TvChannelCategory>());
    noteFailure(!categories);
    m_loading = false;
    emit categoriesChanged();
    emit channelsChanged();
    if (!m_categories.isEmpty())
        co_await _selectCategory(m_categories.first().id, 0);
}

bool TvChannelsViewModel::hasFavorites() const
{
    return m_backend && !m_backend->preferences().pinnedTvChannelIds().isEmpty();
}

int TvChannelsViewModel::selectedCategoryIndex() const
{
    // Tab numbers count the favourites tab, m_selectedCategoryIndex does not. With a pinned
    // channel, category 1 is tab 2; with none pinned it is tab 1.
    return m_favoritesSelected ? 0 : m_selectedCategoryIndex + tabOffset();
}

void TvChannelsViewModel::selectCategory(int index)
{
    const int offset = tabOffset();
    if (offset && index == 0) {
        selectFavorites();
        return;
    }
    // Turns a tab number into a category position: with favourites shown, tab 3 is category 2.
    // Numbers outside the list are ignored.
    index -= offset;
    if (index < 0 || index >= m_categories.size())
        return;
    _selectCategory(m_categories.at(index).id, index);
}

QCoro::Task<void> TvChannelsViewModel::selectFavorites()
{
    QPointer<TvChannelsViewModel> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    m_favoritesSelected = true;
    m_loading = true;
    // The same counter serves favourites and categories, so whichever tab was chosen last wins, no
    // matter which reply arrives first. m_selectedCategoryId is left alone here, because
    // _openChannel() needs it as a fallback.
    const int selection = ++m_selection;
    emit categoriesChanged();
    emit channelsChanged();
    const QList<std::pair<TvChannel, qint64>> pinned = co_await LiveTvOpening::pinnedChannels(backend, m_categories);
    if (!self || selection != m_selection)
        co_return;
    m_channels.clear();
    for (const auto &[channel, categoryId] : pinned) {
        m_channels << channel;
        // Pinned channels can come from different categories, so each one's category is noted for
        // _openChannel().
        m_categoryOf.insert(channel.id, categoryId);
    }
    m_loading = false;
    emit channelsChanged();
}

void TvChannelsViewModel::openGuide()
{
    auto *router = qobject_cast<AppRouter *>(m_router.data());
    // Before the first category is selected there is no tab to show a guide for.
    if (!router || (!m_favoritesSelected && !m_selectedCategoryId))
        return;
    router->openTvGuide(m_favoritesSelected ? -1 : *m_selectedCategoryId);
}

QCoro::Task<void> TvChannelsViewModel::_selectCategory(qint64 id, int index)
{
    QPointer<TvChannelsViewModel> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    m_selectedCategoryId = id;
    m_selectedCategoryIndex = index;
    m_favoritesSelected = false;
    m_loading = true;
    const int selection = ++m_selection;
    // Announced before the wait, so the tab highlight and the loading state change at once while
    // the old channels are still held.
    emit categoriesChanged();
    emit channelsChanged();
    const std::optional<QList<TvChannel>> channels = co_await backend->channels(id);
    // A later tab choice owns the list now.
    if (!self || selection != m_selection)
        co_return;
    m_channels = channels.value_or(QList<TvChannel>());
    noteFailure(!channels);
    m_loading = false;
    emit channelsChanged();
}

void TvChannelsViewModel::noteFailure(bool failed)
{
    if (!failed) {
        m_failureText.clear();
        return;
    }
    // The backend's own message is preferred; kListFailed stands in when it reports no failure.
    const std::optional<Failure> failure = m_backend ? m_backend->lastFailure() : std::nullopt;
    m_failureText = failure ? failure->message() : kListFailed;
}

void TvChannelsViewModel::retry()
{
    // m_loading also blocks a second press while a request is under way.
    if (!m_started || m_loading || !m_backend)
        return;
    if (m_categories.isEmpty()) {
        // Set here because _loadCategories() only clears the flag and does not raise it.
        m_loading = true;
        emit channelsChanged();
        _loadCategories();
    } else if (m_selectedCategoryId) {
        _selectCategory(*m_selectedCategoryId, m_selectedCategoryIndex);
    }
}

QStringList TvChannelsViewModel::categoryNames() const
{
    QStringList names;
    if (hasFavorites() && !m_categories.isEmpty())
        names << kFavorites;
    for (const TvChannelCategory &c : m_categories)
        names << c.name;
    return names;
}

void TvChannelsViewModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit channelsChanged();
}

QList<TvChannel> TvChannelsViewModel::filtered(const QList<TvChannel> &channels, const QString &query, const QSet<qint64> &pinned)
{
    // Only the ends of the query are trimmed, so a space between two words must also occur in the
    // name.
    const QString needle = query.trimmed().toLower();
    QList<TvChannel> first;
    QList<TvChannel> rest;
    for (const TvChannel &c : channels) {
        if (!needle.isEmpty() && !c.name.toLower().contains(needle))
            continue;
        (pinned.contains(c.id) ? first : rest) << c;
    }
    // With channels A, B, C and only C pinned the result is C, A, B.
    return first + rest;
}

QList<TvChannel> TvChannelsViewModel::_filtered() const
{
    const QSet<qint64> pinned = m_backend ? m_backend->preferences().pinnedTvChannelIds() : QSet<qint64>();
    return filtered(m_channels, m_query, pinned);
}

QVariantList TvChannelsViewModel::shownChannelsVariant() const
{
    // One set of pins serves both the order and the "pinned" flag, so the two agree within a list.
    const QSet<qint64> pinned = m_backend ? m_backend->preferences().pinnedTvChannelIds() : QSet<qint64>();
    QVariantList out;
    for (const TvChannel &c : filtered(m_channels, m_query, pinned))
        out << QVariantMap{{QStringLiteral("id"), c.id},
                           {QStringLiteral("name"), c.name},
                           {QStringLiteral("logo"), c.logo},
                           {QStringLiteral("pinned"), pinned.contains(c.id)},
                           {QStringLiteral("hasProgram"), c.hasTvProgram()},
                           {QStringLiteral("timeshift"), c.timeshift}};
    return out;
}

bool TvChannelsViewModel::signedIn() const
{
    // Before start() has made a backend, the answer comes from the shared settings, and is false
    // when they are not set either.
    if (m_backend)
        return m_backend->preferences().isSignedIn();
    auto *preferences = qobject_cast<Preferences *>(m_preferences.data());
    return preferences && preferences->isSignedIn();
}

bool TvChannelsViewModel::premium() const
{
    if (m_backend)
        return m_backend->premium();
    auto *state = qobject_cast<AppViewModel *>(m_appViewModel.data());
    return state && state->isPremiumUser();
}

void TvChannelsViewModel::togglePin(qint64 channelId)
{
    if (!m_backend)
        return;
    Preferences &preferences = m_backend->preferences();
    QSet<qint64> pinned = preferences.pinnedTvChannelIds();
    // remove() returns false when the id was not in the set, which means this call has to pin it.
    if (!pinned.remove(channelId))
        pinned.insert(channelId);
    preferences.setPinnedTvChannelIds(pinned);
    if (m_favoritesSelected) {
        // The favourites list loses the channel at once; without any left the first category takes over.
        m_channels.removeIf([&pinned](const TvChannel &c) { return !pinned.contains(c.id); });
        if (pinned.isEmpty() && !m_categories.isEmpty()) {
            _selectCategory(m_categories.first().id, 0);
            return;
        }
    }
    // The first pin adds the favourites tab and the last unpin removes it, shifting every category
    // tab by one, so the tabs are announced as well as the channels.
    emit categoriesChanged();
    emit channelsChanged();
}

bool TvChannelsViewModel::isPinned(qint64 channelId) const
{
    return m_backend && m_backend->preferences().pinnedTvChannelIds().contains(channelId);
}

void TvChannelsViewModel::openChannel(qint64 channelId)
{
    for (const TvChannel &c : m_channels) {
        if (c.id == channelId) {
            _openChannel(c);
            return;
        }
    }
}

// Takes the channel by value because m_channels may be replaced while the coroutine waits for the
// account. The result is empty when no category was selected yet, there is no backend, or the view
// model is gone after the wait.
QCoro::Task<std::optional<TvChannelsViewModel::OpenDecision>> TvChannelsViewModel::_openChannel(TvChannel channel)
{
    if (!m_selectedCategoryId || !m_backend)
        co_return std::nullopt;
    QPointer<TvChannelsViewModel> self(this);
    std::shared_ptr<LiveTvBackend> backend = m_backend;
    // Fixed before the wait, so changing tabs meanwhile does not change the category the channel
    // opens in. A favourite without a noted category uses the last selected one.
    const qint64 categoryId = m_favoritesSelected ? m_categoryOf.value(channel.id, *m_selectedCategoryId) : *m_selectedCategoryId;
    // Refusals that need no account are answered first, without waiting for one.
    if (const auto early = checkBeforeAccount(channel, *backend)) {
        if (early->kind == OpenDecision::Kind::Login)
            emit loginSuggested();
        else
            emit snackBar(early->text, kSnackMs);
        co_return early;
    }
    co_await ensureAccount(backend);
    if (!self)
        co_return std::nullopt;
    const OpenDecision decision = decideWithAccount(channel, *backend);
    switch (decision.kind) {
    case OpenDecision::Kind::Refused:
        emit snackBar(decision.text, kSnackMs);
        break;
    case OpenDecision::Kind::External: {
        // An address that cannot be parsed goes nowhere.
        const QUrl url(decision.text, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && m_opener)
            m_opener->open(url);
        emit externalOpened(decision.text);
        break;
    }
    case OpenDecision::Kind::Open:
        // The router is optional: channelOpened is emitted with or without it.
        if (auto *router = qobject_cast<AppRouter *>(m_router.data()))
            router->openChannel(decision.text, categoryId, channel.id, channel);
        emit channelOpened(decision.text, categoryId, channel.id);
        break;
    case OpenDecision::Kind::Login:
        break;
    }
    co_return decision;
}
