#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

/// Protected per-user storage for secret settings. Values never touch the
/// settings file.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    /// The stored value, or none when absent or unreadable.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    /// True only when protected storage took the value (a value kept in
    /// memory for want of one is a failed write).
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

/// The text with every occurrence of each secret replaced by "***" (the
/// longer ones first, so one containing another is hidden whole). Empty
/// secrets and ones shorter than four characters are left alone: they would
/// blank out ordinary words.
QString maskSecretsIn(QString text, QStringList secrets);
