#pragma once

#include "loopback_test_env.h"

#include "data/db/app_database.h"
#include "data/repository/main_repository.h"

#include <optional>

/// The loopback layer plus a database file and the repository over both
/// (nobody answers the programme guide). The repository and screen
/// environments extend it.
class StorageTestEnv : public LoopbackTestEnv {
public:
    StorageTestEnv(std::initializer_list<const char *> addresses, const AdjustConfig &adjust = {},
                   const std::optional<QString> &userKey = std::nullopt)
        : LoopbackTestEnv(addresses, [&adjust](AppConfig &c) {
              c.epgBaseUrl = QStringLiteral("https://127.0.0.7:1");
              if (adjust)
                  adjust(c);
          })
    {
        if (userKey)
            prefs->setUserKey(userKey);
        database = AppDatabase::openFile(dir.filePath(QStringLiteral("storage105_6")));
        repository = std::make_unique<MainRepository>(*database, *prefs);
    }

    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<MainRepository> repository;
};
