#include "data/prefs/keychain_secret_store.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecrets, "vyx.secrets")

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) { }

void KeychainSecretStore::noteUnavailable(const QString &why)
{
    if (m_unavailable)
        return;
    m_unavailable = true;
    qCWarning(lcSecrets).noquote() << "SecretStore: platform credential store unavailable (" + why
            + "); secrets are kept in memory for this run";
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key)
{
    if (m_unavailable)
        co_return co_await m_fallback.read(key);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    // The job frees itself after finishing, so take its error and text before awaiting anything
    // else.
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    // A missing entry is an ordinary answer, not a failure, so the platform store stays in use.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    noteUnavailable(job->errorString());
    co_return co_await m_fallback.read(key);
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    // The fallback always mirrors the latest value, so a store that fails
    // later in the run still answers reads.
    co_await m_fallback.write(key, value);
    // Memory is no protected storage: a caller that keeps another copy must
    // keep it.
    if (m_unavailable)
        co_return false;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) {
        noteUnavailable(job->errorString());
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    co_await m_fallback.remove(key);
    if (m_unavailable)
        co_return false;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        noteUnavailable(job->errorString());
        co_return false;
    }
    co_return true;
}
