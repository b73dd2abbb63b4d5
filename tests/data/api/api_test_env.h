#pragma once

#include "loopback_test_env.h"

#include <QFile>

/// The clients' environment: the scripted server on the loopback addresses
/// of the catalogue (127.0.0.1), the franchise host (127.0.0.2), a foreign
/// torrent host (127.0.0.4) and the secondary guide (127.0.0.7).
class ApiTestEnv : public LoopbackTestEnv {
public:
    ApiTestEnv() : LoopbackTestEnv({"127.0.0.1", "127.0.0.2", "127.0.0.4", "127.0.0.7"}) { }

    AppConfig config(const QString &ca) const { return loopbackTestConfig(server.port(), ca); }

    static QByteArray fixture(const QString &name)
    {
        QFile f(QStringLiteral(VYX_SOURCE_DIR "/tests/data/api/fixtures/") + name);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(("missing fixture " + name).toStdString());
        return f.readAll();
    }
};
