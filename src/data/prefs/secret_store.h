#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

/// Protected per-user storage for secret settings. Values never touch the
/// settings file.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    /// The stored value, or none when absent or unreadable.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;
    /// Whether stored values outlive this run.
    virtual bool persists() const = 0;

    /// The platform store (QtKeychain), or the in-memory one when
    /// VYX_SECRET_STORE=memory.
    static std::unique_ptr<SecretStore> createDefault();
};

/// Keeps secrets in memory for one run (tests, or no platform store).
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    bool persists() const override { return false; }

private:
    QHash<QString, QString> m_values;
};

/// Masks all but the last four characters, for the rare log line that must
/// mention a secret.
QString maskSecret(const QString &secret);
