#pragma once

#include "data/prefs/secret_store.h"

/// Secrets in the platform's credential store (Windows Credential Store,
/// Secret Service on Linux). When the store cannot be reached, the values
/// are kept in memory for the run, that is logged once, and every write and
/// removal reports failure.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;
    bool persists() const override { return !m_unavailable; }

private:
    void noteUnavailable(const QString &why);

    QString m_service;
    bool m_unavailable = false;
    MemorySecretStore m_fallback;
};
