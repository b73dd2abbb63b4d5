#pragma once

#include "data/dto/movie_dto.h"
#include "data/dto/player_info.h"
#include "data/dto/user_dto.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class MainRepository;
class Preferences;

/// Application-wide state: the signed-in account, the service
/// configuration, the film the film page shows and the splash phase, with
/// the premium flag and blocking lists derived from them. Every change
/// emits changed().
class AppViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
    Q_PROPERTY(QVariantMap user READ userVariant NOTIFY changed)
    Q_PROPERTY(bool isPremiumUser READ isPremiumUser NOTIFY changed)
    Q_PROPERTY(bool playerInfoLoaded READ playerInfoLoaded NOTIFY changed)
    Q_PROPERTY(QVariantMap playerInfo READ playerInfoVariant NOTIFY changed)
    Q_PROPERTY(bool hasSelectedMovie READ hasSelectedMovie NOTIFY changed)
    Q_PROPERTY(QVariantMap selectedMovie READ selectedMovieVariant NOTIFY changed)
    Q_PROPERTY(bool splashShown READ splashShown WRITE setSplashShown NOTIFY changed)
    Q_PROPERTY(QStringList videoBlockedDomains READ videoBlockedDomains NOTIFY changed)
    Q_PROPERTY(QStringList videoBlockedUrls READ videoBlockedUrls NOTIFY changed)
    Q_PROPERTY(QString startNotice READ startNotice NOTIFY startNoticeChanged)
public:
    /// Starts loading the account in the background when "userKey2" holds a key.
    AppViewModel(Preferences &preferences, MainRepository &repository, QObject *parent = nullptr);

    MainRepository &repository() { return *m_repository; }
    const std::optional<UserDto> &user() const { return m_user; }
    const std::optional<PlayerInfo> &playerInfo() const { return m_playerInfo; }
    const std::optional<MovieDto> &selectedMovie() const { return m_selectedMovie; }
    bool splashShown() const { return m_splashShown; }
    bool playerInfoLoaded() const { return m_playerInfoLoaded; }
    bool hasUser() const { return m_user.has_value(); }
    bool hasSelectedMovie() const { return m_selectedMovie.has_value(); }

    bool isPremiumUser() const;
    QStringList videoBlockedDomains() const;
    QStringList videoBlockedUrls() const;

    /// The account for userKey (the stored key when none is given); none
    /// without a key or when the service gives nothing usable.
    QCoro::Task<void> loadUser(std::optional<QString> userKey = std::nullopt);
    /// The configuration, once: after a success later calls do nothing.
    QCoro::Task<void> loadPlayerInfo();
    /// QML entries: start the loads without waiting ("" = the stored key).
    Q_INVOKABLE void startLoadUser(const QString &userKey = {});
    Q_INVOKABLE void startLoadPlayerInfo();

    void setUserDto(const std::optional<UserDto> &user);
    /// setUserDto(none): the profile screen's sign-out.
    Q_INVOKABLE void clearUser() { setUserDto(std::nullopt); }
    void setSelectedMovie(const MovieDto &movie);
    /// A film that has only its id until the full record arrives.
    Q_INVOKABLE void openMovieById(const QString &id);
    /// Only the first call changes anything.
    void setSplashShown(bool shown = true);

    /// A message for the first window (an update that was rolled back); shown once.
    QString startNotice() const { return m_startNotice; }
    void setStartNotice(const QString &notice);
    /// The window has shown the notice.
    Q_INVOKABLE void clearStartNotice() { setStartNotice({}); }

    QVariantMap userVariant() const;
    QVariantMap playerInfoVariant() const;
    QVariantMap selectedMovieVariant() const;

signals:
    void changed();
    void startNoticeChanged();

private:
    QPointer<Preferences> m_preferences;
    MainRepository *m_repository;
    std::optional<PlayerInfo> m_playerInfo;
    std::optional<UserDto> m_user;
    std::optional<MovieDto> m_selectedMovie;
    bool m_splashShown = false;
    bool m_playerInfoLoaded = false;
    QString m_startNotice;
};
