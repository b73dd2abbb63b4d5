#pragma once

#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Runs vyx-demo-service as a child process for tests: a free port, a
// throw-away data folder, media shared through a cache folder in the build
// tree (generated once), and a configuration file that points at it.
class DemoServiceProcess {
public:
    DemoServiceProcess();
    ~DemoServiceProcess();
    DemoServiceProcess(const DemoServiceProcess &) = delete;
    DemoServiceProcess &operator=(const DemoServiceProcess &) = delete;

    // Blocks until the service listens (first run: media generation, up to a
    // few minutes). updateMode: "none", "newer" or "same".
    bool start(const QString &updateMode = QStringLiteral("newer"), QString *error = nullptr);
    void stop();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString dataDir() const;
    // config/vyx.json with this port and this CA, for AppConfig::load.
    QString configFile() const;
    QString caFile() const;
    QList<QSslCertificate> caCertificates() const;
    // The default configuration plus the demo CA.
    QSslConfiguration sslConfiguration() const;
    // "https://<host>:<port><path>"
    QString url(const QString &host, const QString &pathAndQuery) const;

    // Everything the service wrote to stdout so far (one line per request).
    QByteArray log();

    static QString programPath();
    static QString mediaCacheDir();

private:
    bool writeConfig(QString *error) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QByteArray m_log;
};
