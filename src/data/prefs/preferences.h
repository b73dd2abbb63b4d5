#pragma once

#include "data/prefs/secret_store.h"
#include "data/prefs/settings_store.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

/// Typed settings of the application. Reads are synchronous; a setter
/// changes the value at once and the file is rewritten in the background.
/// "userKey2" and "tvToken" live in the protected secret store.
class Preferences : public QObject {
    Q_OBJECT
public:
    /// Opens the store at filePath, applies the one-time reset and moves
    /// plain-text secrets left by earlier installations into secrets.
    static QCoro::Task<std::unique_ptr<Preferences>> open(QString filePath, std::unique_ptr<SecretStore> secrets);
    /// The application's store: the settings file in the support directory.
    static QCoro::Task<std::unique_ptr<Preferences>> open();

    ~Preferences() override;

    std::optional<QString> userKey() const { return m_userKey; }
    void setUserKey(const std::optional<QString> &value);
    std::optional<QString> tvToken() const { return m_tvToken; }
    void setTvToken(const std::optional<QString> &value);

    int preferredTvServerId() const;
    void setPreferredTvServerId(int id);
    bool hideNSFW() const;
    void setHideNSFW(bool v);
    bool hideTelesync() const;
    void setHideTelesync(bool v);
    bool hideFunDubbing() const;
    void setHideFunDubbing(bool v);
    int minYear() const;
    void setMinYear(int year);
    /// NaN when not set.
    double minRating() const;
    /// NaN (or none) removes the key.
    void setMinRating(std::optional<double> rating);
    QString getMinRatingString() const;
    /// Downloads that run at once, 1..5 (2 unless set).
    int parallelDownloads() const;
    void setParallelDownloads(int count);
    bool externalTvPlayerForAll() const;
    void setExternalTvPlayerForAll(bool v);
    bool torrentMainSwitchEnabled() const;
    void setTorrentMainSwitchEnabled(bool v);
    QSet<qint64> pinnedTvChannelIds() const;
    void setPinnedTvChannelIds(const QSet<qint64> &ids);
    void setPlaylistIdsInOrder(const QString &ids);

    /// Whether the secrets outlive this run; false while the platform's
    /// credential store cannot be reached (they are then kept in memory only).
    bool secretsPersist() const { return m_secrets->persists(); }

    /// Signed in: a user key that is present and not empty.
    bool isSignedIn() const { return m_userKey && !m_userKey->isEmpty(); }

    SettingsStore &store() { return *m_store; }
    /// Waits for pending writes of both stores (tests, and before exiting).
    QCoro::Task<void> flush();

signals:
    void changed();
    /// A write of the settings file or of a secret failed; text for the user.
    void saveFailed(const QString &message);

private:
    Preferences(std::unique_ptr<SettingsStore> store, std::unique_ptr<SecretStore> secrets);
    QCoro::Task<void> migratePlainSecret(const QString &key, std::optional<QString> &slot);
    void setSecret(const QString &key, std::optional<QString> &slot, const std::optional<QString> &value);
    QCoro::Task<bool> storeSecret(QString key, std::optional<QString> value);
    bool boolValue(const char *key, bool fallback) const;
    int intValue(const char *key, int fallback) const;
    void setBool(const char *key, bool v);

    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<SecretStore> m_secrets;
    std::optional<QString> m_userKey;
    std::optional<QString> m_tvToken;
    std::vector<QCoro::Task<bool>> m_secretWrites;
};

/// Shortest decimal form of a rating that reads back as the same value,
/// whole numbers with ".0" (7 -> "7.0"); "" unless finite and above 0.
QString formatMinRating(double value);
