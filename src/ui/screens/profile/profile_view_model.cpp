/*
 * Backs the account and settings page. The getters read through to the shared app state and the
 * stored preferences, so bindings refresh when the matching signal is emitted. start() connects
 * those signals once both dependencies are set, then loads the first data. Network work runs in
 * coroutines, each with a plain void starter for QML. This object may be destroyed while one is
 * suspended, so they hold weak pointers and check them before going on. Sign-in and sign-out both
 * refuse to begin while the busy flag is set.
 */
#include "ui/screens/profile/profile_view_model.h"

#include "data/prefs/preferences.h"
#include "data/repository/main_repository.h"
#include "navigation/app_router.h"
#include "state/app_view_model.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcProfile, "vyx.profile")

namespace {
// The text "false" counts as a missing value, just as an empty string does.
bool present(const QString &value)
{
    return !value.isEmpty() && value != QLatin1String("false");
}
} // namespace

// The system's browser is the default opener; setUrlOpener() replaces it.
ProfileViewModel::ProfileViewModel(QObject *parent)
    : ScreenController(parent), m_urlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{ }

ProfileViewModel::ProfileViewModel(MainRepository *repository, AppViewModel *appViewModel, QObject *parent)
    : ProfileViewModel(parent)
{
    setRepository(repository);
    setAppViewModel(appViewModel);
}

Preferences *ProfileViewModel::settings() const
{
    return m_repository ? &m_repository->preferences() : nullptr;
}

// Empty without preferences or when not signed in, so callers use it both to get the key and to
// test for an account.
std::optional<QString> ProfileViewModel::storedKey() const
{
    Preferences *prefs = settings();
    if (!prefs || !prefs->isSignedIn())
        return std::nullopt;
    return prefs->userKey();
}

void ProfileViewModel::start()
{
    // m_started is set only when both dependencies are there, so a call made too early can be
    // repeated. Once it is set, further calls stop here; connecting again would run each slot
    // twice per change.
    if (m_started || !m_repository || !m_appViewModel)
        return;
    m_started = true;
    // The user fields and the server list both come from the app state, so one change refreshes
    // both groups.
    connect(m_appViewModel, &AppViewModel::changed, this, [this] {
        emit accountChanged();
        emit serversChanged();
    });
    connect(&m_repository->preferences(), &Preferences::changed, this, &ProfileViewModel::settingsChanged);
    connect(&m_repository->preferences(), &Preferences::saveFailed, this, &ProfileViewModel::notice);
    // Bindings read before QML set the dependencies hold empty values: refresh them all.
    emit sharedChanged();
    emit accountChanged();
    emit serversChanged();
    emit settingsChanged();
    // Requested after the connections above, so that the result reaches the page through the
    // changed signal.
    m_appViewModel->startLoadPlayerInfo();
    startLoadRequests();
}

void ProfileViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ProfileViewModel::setRequests(const QList<RequestDto> &requests)
{
    m_requests = requests;
    emit requestsChanged();
}

// ---- account ----------------------------------------------------------

bool ProfileViewModel::signedIn() const
{
    return m_appViewModel && m_appViewModel->hasUser();
}
bool ProfileViewModel::premium() const
{
    return m_appViewModel && m_appViewModel->isPremiumUser();
}
QString ProfileViewModel::userName() const
{
    // signedIn() is tested first because user() is dereferenced; the other account getters follow
    // the same order.
    return signedIn() ? m_appViewModel->user()->name : QString();
}
QString ProfileViewModel::maskedKey() const
{
    const std::optional<QString> key = storedKey();
    return key ? maskKey(*key) : QString();
}
QString ProfileViewModel::mail() const
{
    const QString value = signedIn() ? m_appViewModel->user()->mail : QString();
    return value.isEmpty() ? QStringLiteral("-") : value;
}
QString ProfileViewModel::telegram() const
{
    const QString value = signedIn() ? m_appViewModel->user()->telegramId : QString();
    return value.isEmpty() ? QStringLiteral("-") : value;
}
bool ProfileViewModel::notifEmail() const
{
    return signedIn() && m_appViewModel->user()->notifEmail;
}
bool ProfileViewModel::notifTg() const
{
    return signedIn() && m_appViewModel->user()->notifTg;
}

// The length is kept: "abcdefgh" becomes four bullets and "efgh", while "abcd" becomes four
// bullets.
QString ProfileViewModel::maskKey(const QString &key)
{
    // A key of four characters or fewer would be shown whole: hide it all.
    constexpr int kVisible = 4;
    if (key.size() <= kVisible)
        return QString(key.size(), QChar(0x2022));
    return QString(key.size() - kVisible, QChar(0x2022)) + key.right(kVisible);
}

// A QCoro task starts at once and runs on when the returned object is dropped, so QML need not
// wait for it.
void ProfileViewModel::submitLogin(const QString &value)
{
    login(value);
}

// The value is taken by copy, since a reference parameter could dangle once the coroutine
// suspends.
QCoro::Task<void> ProfileViewModel::login(QString value)
{
    const QString key = value.trimmed();
    if (key.isEmpty()) {
        emit message(QString::fromUtf8(kBadToken));
        co_return;
    }
    if (!m_repository || !m_appViewModel || m_busy)
        co_return;
    // Tells after each wait whether this object still exists; members and signals may be used only
    // while it does.
    QPointer<ProfileViewModel> self(this);
    // Long-lived objects: they outlast this screen.
    QPointer<MainRepository> repository = m_repository;
    QPointer<AppViewModel> appViewModel = m_appViewModel;
    // Set before the first suspension, so a second sign-in or a sign-out started meanwhile sees it
    // and returns.
    setBusy(true);
    emit loadingDialog(true);
    const std::optional<QString> keyArg = key;
    const std::optional<QString> error = co_await repository->networkManager().addDevice(keyArg);
    if (self)
        emit loadingDialog(false);
    // No value means success. A value is the error text, and an empty one is replaced by the bad
    // token message.
    if (error) {
        if (self) {
            setBusy(false);
            emit message(error->isEmpty() ? QString::fromUtf8(kBadToken) : *error);
        }
        co_return;
    }
    // Only the shared objects are needed from here on, so the sign-in is completed even if the
    // screen has closed.
    if (!repository || !appViewModel)
        co_return;
    // Stored only after the device was accepted, so a refused key leaves the previous one in
    // place. loadRequests() below reads it back through storedKey().
    repository->preferences().setUserKey(key);
    co_await appViewModel->loadUser(keyArg);
    if (!repository)
        co_return;
    // The account's subscriptions reach this device, and this device's reach the account.
    const QList<NotificationDto> remote = co_await repository->networkManager().getListNotification(keyArg);
    if (!repository)
        co_return;
    // A failure in this exchange is only logged: the key is already stored and the sign-in stands.
    try {
        if (!remote.isEmpty())
            repository->insertListNotification(remote);
        // Read after the remote entries were inserted, so the upload is built from the store as it
        // is after that insert.
        const QList<NotificationDto> local = repository->getListNotificationLocal();
        if (!local.isEmpty())
            co_await repository->networkManager().uploadListNotification(keyArg, local);
    } catch (const std::exception &e) {
        qCWarning(lcProfile).noquote() << "ProfileViewModel: subscriptions sync failed: " + QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // Cleared before the requests are loaded, so that wait does not block a sign-out.
    setBusy(false);
    emit accountChanged();
    co_await loadRequests();
}

void ProfileViewModel::startRegistration()
{
    registerAccount();
}

QCoro::Task<void> ProfileViewModel::registerAccount()
{
    if (!m_repository)
        co_return;
    QPointer<ProfileViewModel> self(this);
    emit loadingDialog(true);
    const std::optional<RegistrationInfo> info = co_await m_repository->getRegistrationInfo();
    if (!self)
        co_return;
    emit loadingDialog(false);
    // Without registration details there is nothing to show, so the generic error replaces the
    // dialog.
    if (!info) {
        emit message(QString::fromUtf8(kGenericError));
        co_return;
    }
    emit registrationReady(info->qrpic, info->qrlink);
}

bool ProfileViewModel::openLink(const QString &address)
{
    // Strict mode makes a malformed address invalid, where the default mode would try to repair
    // it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // Only web addresses from the service reach the system's browser.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    return m_urlOpener && m_urlOpener(url);
}

void ProfileViewModel::startLogout()
{
    logout();
}

QCoro::Task<void> ProfileViewModel::logout()
{
    // Copied before the wait, because the request needs the key that is erased further down.
    const std::optional<QString> key = storedKey();
    if (!key || !m_repository || m_busy)
        co_return;
    QPointer<ProfileViewModel> self(this);
    QPointer<MainRepository> repository = m_repository;
    QPointer<AppViewModel> appViewModel = m_appViewModel;
    setBusy(true);
    emit loadingDialog(true);
    // No result is used here: the local sign-out follows whenever this call returns.
    co_await repository->networkManager().removeDevice(key);
    if (self)
        emit loadingDialog(false);
    // The stored credentials and the shared user are cleared even when the screen is gone; only
    // the steps after the self check belong to the page.
    if (repository) {
        repository->preferences().setUserKey(std::nullopt);
        repository->preferences().setTvToken(std::nullopt);
    }
    if (appViewModel)
        appViewModel->setUserDto(std::nullopt);
    if (!self)
        co_return;
    setBusy(false);
    // The list belongs to the account just left, so it must not stay on the page.
    setRequests({});
    emit accountChanged();
}

// ---- requests ---------------------------------------------------------

void ProfileViewModel::startLoadRequests()
{
    loadRequests();
}

QCoro::Task<void> ProfileViewModel::loadRequests()
{
    const std::optional<QString> key = storedKey();
    // Without an account the list is emptied, not kept, and the view is told.
    if (!key || !m_repository) {
        setRequests({});
        co_return;
    }
    QPointer<ProfileViewModel> self(this);
    const QList<RequestDto> list = co_await m_repository->networkManager().getRequests(key);
    if (self)
        setRequests(list);
}

void ProfileViewModel::submitRequest(const QString &value)
{
    addRequest(value);
}

QCoro::Task<void> ProfileViewModel::addRequest(QString value)
{
    const QString text = value.trimmed();
    const std::optional<QString> key = storedKey();
    // Blank text or a missing account ends the call without a message.
    if (text.isEmpty() || !key || !m_repository)
        co_return;
    QPointer<ProfileViewModel> self(this);
    const std::optional<QString> error = co_await m_repository->networkManager().addRequest(text, key);
    if (!self)
        co_return;
    // As in sign-in, no value means success and an empty text falls back to a fixed message.
    if (error) {
        emit message(error->isEmpty() ? QString::fromUtf8(kGenericError) : *error);
        co_return;
    }
    emit notice(QString::fromUtf8(kRequestSent));
    // Fetches the list again instead of adding a row by hand, so the page shows what the service
    // holds.
    co_await loadRequests();
}

QVariantList ProfileViewModel::requestsVariant() const
{
    QVariantList out;
    out.reserve(m_requests.size());
    for (const RequestDto &r : m_requests) {
        // Rows keep the order of m_requests, because openRequest() takes a row's index back. A
        // title of "false" is shown as empty, and any nonzero approval counts as approved.
        out.append(QVariantMap{{QStringLiteral("date"), r.date},
                               {QStringLiteral("text"), r.text},
                               {QStringLiteral("approved"), r.approved != 0},
                               {QStringLiteral("title"), r.movieTitle == QLatin1String("false") ? QString() : r.movieTitle},
                               {QStringLiteral("openable"), present(r.movieId)}});
    }
    return out;
}

void ProfileViewModel::openRequest(int index, AppRouter *router)
{
    // Repeats the test behind "openable", so a row without a film does nothing even if the view
    // calls this.
    if (index < 0 || index >= m_requests.size() || !present(m_requests[index].movieId))
        return;
    if (auto *appRouter = router)
        appRouter->openMovieById(m_requests[index].movieId);
}

// ---- settings ---------------------------------------------------------

void ProfileViewModel::setSwitch(void (Preferences::*setter)(bool), bool on)
{
    if (Preferences *prefs = settings())
        (prefs->*setter)(on);
    // Emitted even when nothing was stored, so a control the user has already flipped reads the
    // real value again.
    emit settingsChanged();
}

int ProfileViewModel::parallelDownloads() const
{
    // Two is the value shown while there are no settings to read.
    return settings() ? settings()->parallelDownloads() : 2;
}
void ProfileViewModel::setParallelDownloads(int count)
{
    if (Preferences *prefs = settings())
        prefs->setParallelDownloads(count);
    emit settingsChanged();
}
bool ProfileViewModel::switchOf(bool (Preferences::*getter)() const) const
{
    const Preferences *prefs = settings();
    return prefs && (prefs->*getter)();
}
void ProfileViewModel::stepParallelDownloads()
{
    // The remainder wraps the count: 1 gives 2, 4 gives 5, and 5 gives 0 + 1 = 1.
    setParallelDownloads(parallelDownloads() % 5 + 1);
}
bool ProfileViewModel::externalTvPlayer() const
{
    return switchOf(&Preferences::externalTvPlayerForAll);
}
void ProfileViewModel::setExternalTvPlayer(bool on)
{
    setSwitch(&Preferences::setExternalTvPlayerForAll, on);
}
bool ProfileViewModel::hideNSFW() const
{
    return switchOf(&Preferences::hideNSFW);
}
void ProfileViewModel::setHideNSFW(bool on)
{
    setSwitch(&Preferences::setHideNSFW, on);
}
bool ProfileViewModel::hideTelesync() const
{
    return switchOf(&Preferences::hideTelesync);
}
void ProfileViewModel::setHideTelesync(bool on)
{
    setSwitch(&Preferences::setHideTelesync, on);
}
bool ProfileViewModel::hideFunDubbing() const
{
    return switchOf(&Preferences::hideFunDubbing);
}
void ProfileViewModel::setHideFunDubbing(bool on)
{
    setSwitch(&Preferences::setHideFunDubbing, on);
}
bool ProfileViewModel::torrentClient() const
{
    return switchOf(&Preferences::torrentMainSwitchEnabled);
}
void ProfileViewModel::setTorrentClient(bool on)
{
    setSwitch(&Preferences::setTorrentMainSwitchEnabled, on);
}
bool ProfileViewModel::keyNotKept() const
{
    // False without settings, so the page does not report a missing store before it can know.
    return settings() && !settings()->secretsPersist();
}

QString ProfileViewModel::initialMinYear() const
{
    const int year = settings() ? settings()->minYear() : -1;
    // A negative year stands for no limit and shows an empty field; 0 would show as "0".
    return year >= 0 ? QString::number(year) : QString();
}

QString ProfileViewModel::initialMinRating() const
{
    return settings() ? settings()->getMinRatingString() : QString();
}

void ProfileViewModel::setMinYearText(const QString &text)
{
    Preferences *prefs = settings();
    if (!prefs)
        return;
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    // " 1999 " stores 1999, while "19x" and an empty field store -1. sharedChanged is not emitted
    // here, so the initial text is not pushed back into the field being typed in.
    prefs->setMinYear(ok ? year : -1);
}

void ProfileViewModel::setMinRatingText(const QString &text)
{
    Preferences *prefs = settings();
    if (!prefs)
        return;
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double rating = normal.toDouble(&ok);
    prefs->setMinRating(ok && std::isfinite(rating) ? std::optional<double>(rating) : std::nullopt);
}

// Empty until the player configuration has arrived, so callers need no null check of their own.
QList<TvServer> ProfileViewModel::servers() const
{
    if (!m_appViewModel || !m_appViewModel->playerInfo())
        return {};
    return m_appViewModel->playerInfo()->servers;
}

QStringList ProfileViewModel::serverNames() const
{
    QStringList names;
    for (const TvServer &s : servers())
        names << s.name;
    return names;
}

std::optional<TvServer> ProfileViewModel::currentServer() const
{
    // A pick made on this page wins over the configuration, including one that is loaded later.
    if (m_chosenServer)
        return m_chosenServer;
    if (!m_appViewModel || !m_appViewModel->playerInfo() || !settings())
        return std::nullopt;
    return m_appViewModel->playerInfo()->getPreferredTvServer(*settings());
}

QString ProfileViewModel::serverName() const
{
    const std::optional<TvServer> server = currentServer();
    // Stands in for the name while no server can be determined.
    return server ? server->name : QStringLiteral("???");
}

void ProfileViewModel::chooseServer(int index)
{
    // One copy serves the range check and the reads. It has the order of serverNames(), which the
    // index refers to.
    const QList<TvServer> list = servers();
    if (index < 0 || index >= list.size())
        return;
    if (Preferences *prefs = settings())
        prefs->setPreferredTvServerId(int(list[index].id));
    // Kept besides the stored identifier, so currentServer() returns the pick at once, even
    // without preferences.
    m_chosenServer = list[index];
    emit serversChanged();
}
