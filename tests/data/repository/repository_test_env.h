#pragma once

#include "storage_test_env.h"

/// The repository's environment: the storage layer with the scripted server
/// on the catalogue (127.0.0.1), franchise (127.0.0.2) and torrent
/// (127.0.0.4) loopback addresses.
class RepositoryTestEnv : public StorageTestEnv {
public:
    explicit RepositoryTestEnv(std::optional<QString> userKey = std::nullopt)
        : StorageTestEnv({"127.0.0.1", "127.0.0.2", "127.0.0.4"}, {}, userKey)
    { }

    /// "127.0.0.4:<port>": a main domain whose torrent lists this server answers.
    QString torrentDomain() const { return QStringLiteral("127.0.0.4:%1").arg(server.port()); }

    int count(const QString &path) const
    {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            n += r.path == path;
        return n;
    }
};
