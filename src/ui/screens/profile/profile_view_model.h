#pragma once

#include "ui/components/screen_controller.h"
#include "data/dto/request_dto.h"
#include "data/dto/tv_server.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Preferences;

/// The account and settings page: signing in with a user key, registering,
/// signing out, the user's requests and the settings that filter the
/// catalogue and choose the TV server. The screen shows what it says
/// through the signals; the view model never opens anything itself except
/// the registration link, through the URL opener.
class ProfileViewModel : public ScreenController {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
    Q_PROPERTY(bool premium READ premium NOTIFY accountChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY accountChanged)
    Q_PROPERTY(QString maskedKey READ maskedKey NOTIFY accountChanged)
    Q_PROPERTY(QString mail READ mail NOTIFY accountChanged)
    Q_PROPERTY(QString telegram READ telegram NOTIFY accountChanged)
    Q_PROPERTY(bool notifEmail READ notifEmail NOTIFY accountChanged)
    Q_PROPERTY(bool notifTg READ notifTg NOTIFY accountChanged)

    /// Each request as {date, text, approved, title, openable}.
    Q_PROPERTY(QVariantList requests READ requestsVariant NOTIFY requestsChanged)

    Q_PROPERTY(bool externalTvPlayer READ externalTvPlayer WRITE setExternalTvPlayer NOTIFY settingsChanged)
    Q_PROPERTY(bool hideNSFW READ hideNSFW WRITE setHideNSFW NOTIFY settingsChanged)
    /// "Одновременные загрузки", 1..5.
    Q_PROPERTY(int parallelDownloads READ parallelDownloads WRITE setParallelDownloads NOTIFY settingsChanged)
    Q_PROPERTY(bool hideTelesync READ hideTelesync WRITE setHideTelesync NOTIFY settingsChanged)
    Q_PROPERTY(bool hideFunDubbing READ hideFunDubbing WRITE setHideFunDubbing NOTIFY settingsChanged)
    Q_PROPERTY(bool torrentClient READ torrentClient WRITE setTorrentClient NOTIFY settingsChanged)
    /// No credential store: the user key lasts only until the client closes.
    Q_PROPERTY(bool keyNotKept READ keyNotKept NOTIFY settingsChanged)
    /// The fields' texts when the screen opens (known once the dependencies are set).
    Q_PROPERTY(QString initialMinYear READ initialMinYear NOTIFY sharedChanged)
    Q_PROPERTY(QString initialMinRating READ initialMinRating NOTIFY sharedChanged)
    Q_PROPERTY(QString serverName READ serverName NOTIFY serversChanged)
    Q_PROPERTY(QStringList serverNames READ serverNames NOTIFY serversChanged)

public:
    static constexpr auto kBadToken = "Вы ввели некорректный токен";
    static constexpr auto kGenericError = "Произошла ошибка...";
    static constexpr auto kRequestSent = "Запрос отправлен, обновите экран";

    /// Opens an address in the system's browser; false when nothing opened it.
    using UrlOpener = std::function<bool(const QUrl &)>;

    explicit ProfileViewModel(QObject *parent = nullptr);
    ProfileViewModel(MainRepository *repository, AppViewModel *appViewModel, QObject *parent = nullptr);

    /// Follows the account, loads the requests and the configuration.
    Q_INVOKABLE void start();

    bool busy() const { return m_busy; }
    bool signedIn() const;
    bool premium() const;
    QString userName() const;
    QString maskedKey() const;
    QString mail() const;
    QString telegram() const;
    bool notifEmail() const;
    bool notifTg() const;

    const QList<RequestDto> &requests() const { return m_requests; }
    QVariantList requestsVariant() const;

    int parallelDownloads() const;
    void setParallelDownloads(int count);
    /// One more at a time, from 5 back to 1 (the setting's button).
    Q_INVOKABLE void stepParallelDownloads();
    bool externalTvPlayer() const;
    void setExternalTvPlayer(bool on);
    bool hideNSFW() const;
    void setHideNSFW(bool on);
    bool hideTelesync() const;
    void setHideTelesync(bool on);
    bool hideFunDubbing() const;
    void setHideFunDubbing(bool on);
    bool torrentClient() const;
    void setTorrentClient(bool on);
    bool keyNotKept() const;
    QString initialMinYear() const;
    QString initialMinRating() const;
    /// Every change of the year field: a whole number, or -1 when empty or not a number.
    Q_INVOKABLE void setMinYearText(const QString &text);
    /// Every change of the rating field: "," reads as "."; empty or unreadable is no minimum.
    Q_INVOKABLE void setMinRatingText(const QString &text);

    /// The server picked here, else the configuration's preferred one.
    std::optional<TvServer> currentServer() const;
    QString serverName() const;
    QList<TvServer> servers() const;
    QStringList serverNames() const;
    /// The server dialog's choice (index into serverNames).
    Q_INVOKABLE void chooseServer(int index);

    /// The sign-in dialog closed with a value ("Готово"); a closed dialog without one calls nothing.
    QCoro::Task<void> login(QString value);
    Q_INVOKABLE void submitLogin(const QString &value);
    QCoro::Task<void> registerAccount();
    Q_INVOKABLE void startRegistration();
    /// The registration dialog's "Открыть ссылку".
    Q_INVOKABLE bool openLink(const QString &address);
    QCoro::Task<void> logout();
    Q_INVOKABLE void startLogout();
    QCoro::Task<void> loadRequests();
    Q_INVOKABLE void startLoadRequests();
    /// The request dialog closed with a value.
    QCoro::Task<void> addRequest(QString value);
    Q_INVOKABLE void submitRequest(const QString &value);
    /// Opens the request's film through the router when the request names one.
    Q_INVOKABLE void openRequest(int index, AppRouter *router);

    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    /// "API: " text: the key with all but its last four characters hidden.
    static QString maskKey(const QString &key);

signals:
    void busyChanged();
    void accountChanged();
    void requestsChanged();
    void settingsChanged();
    void serversChanged();
    /// Show the message dialog with this text.
    void message(const QString &text);
    /// Show a transient message at the bottom of the window.
    void notice(const QString &text);
    /// Show (true) or close (false) the loading dialog.
    void loadingDialog(bool shown);
    /// Open the registration dialog.
    void registrationReady(const QString &qrpic, const QString &qrlink);

private:
    /// Stores one switch of the settings list and tells the view.
    void setSwitch(void (Preferences::*setter)(bool), bool on);
    /// One switch of the settings list: off without settings.
    bool switchOf(bool (Preferences::*getter)() const) const;
    /// The repository's settings (null without one).
    Preferences *settings() const;
    std::optional<QString> storedKey() const;
    void setBusy(bool busy);
    void setRequests(const QList<RequestDto> &requests);

    QList<RequestDto> m_requests;
    std::optional<TvServer> m_chosenServer;
    UrlOpener m_urlOpener;
    bool m_busy = false;
    bool m_started = false;
};
