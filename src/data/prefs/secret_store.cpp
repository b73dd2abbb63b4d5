#include "data/prefs/secret_store.h"

#include "data/prefs/keychain_secret_store.h"

#include <algorithm>

std::unique_ptr<SecretStore> SecretStore::createDefault()
{
    if (qEnvironmentVariable("VYX_SECRET_STORE") == QLatin1String("memory"))
        return std::make_unique<MemorySecretStore>();
    return std::make_unique<KeychainSecretStore>(QStringLiteral("VYX"));
}

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key)
{
    auto it = m_values.constFind(key);
    if (it == m_values.cend())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<bool> MemorySecretStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(QString key)
{
    m_values.remove(key);
    co_return true;
}

QString maskSecret(const QString &secret)
{
    // Four characters or fewer are masked whole, since the last four would be the entire secret:
    // "abcd" gives "****", while "abcdef" gives "**cdef".
    if (secret.size() <= 4)
        return QString(secret.size(), QLatin1Char('*'));
    return QString(secret.size() - 4, QLatin1Char('*')) + secret.right(4);
}

QString maskSecretsIn(QString text, QStringList secrets)
{
    std::sort(secrets.begin(), secrets.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &s : std::as_const(secrets))
        if (s.size() >= 4)
            text.replace(s, QStringLiteral("***"));
    return text;
}
