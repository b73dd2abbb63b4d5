/*
 * Starts the demo service as a child process, waits for its listening line and writes a client
 * configuration that matches the port and folder of this run. start() picks a port and a new
 * temporary folder, gathers the child's output in m_log and calls writeConfig() once the service
 * is up. The address, path and certificate getters read the same m_port and m_dir, so they
 * describe a running service only after start() has succeeded, and another start() changes their
 * results.
 */
#include "demo_service_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <nlohmann/json.hpp>

namespace {

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// Ports are chosen by the system; a rare clash with another process is retried.
quint16 freePort()
{
    // Port 0 asks the system for an unused port. The probe closes when it goes out of scope, so
    // the number is free for the child but not reserved for it.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

DemoServiceProcess::DemoServiceProcess() = default;

DemoServiceProcess::~DemoServiceProcess()
{
    stop();
}

QString DemoServiceProcess::programPath()
{
    return QStringLiteral(VYX_DEMO_SERVICE_BIN);
}

QString DemoServiceProcess::mediaCacheDir()
{
    return QStringLiteral(VYX_DEMO_MEDIA_CACHE);
}

bool DemoServiceProcess::start(const QString &updateMode, QString *error)
{
    // An earlier child has to be gone before m_dir is replaced below, because replacing it deletes
    // the folder that child works in.
    stop();
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_port = freePort();
        if (!m_dir->isValid() || m_port == 0) {
            setError(error, QStringLiteral("no temporary folder or free port"));
            return false;
        }
        // A listening line left over from an earlier run would end the wait below at once.
        m_log.clear();
        // With stderr merged in, bind errors reach m_log whichever stream they are written to.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(programPath(),
                        {QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"), m_dir->path(),
                         QStringLiteral("--media"), mediaCacheDir(), QStringLiteral("--update"), updateMode,
                         QStringLiteral("--config"), QStringLiteral(VYX_DEMO_SOURCE_CONFIG)});
        if (!m_process.waitForStarted(10000)) {
            setError(error, QStringLiteral("cannot start ") + programPath() + QStringLiteral(": ") + m_process.errorString());
            return false;
        }
        // The wait ends on the deadline of five minutes, on the child's exit or on the listening
        // line. Each read blocks for at most 500 ms so that all three are checked again.
        const QDeadlineTimer deadline(300000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running && !m_log.contains("DemoService: listening")) {
            m_process.waitForReadyRead(500);
            m_log += m_process.readAll();
        }
        if (m_log.contains("DemoService: listening"))
            return writeConfig(error);
        // The first letter is left out so that "Address" and "address" both match. Only this
        // failure leads to another attempt with a new port and folder.
        const bool portTaken = m_log.contains("ddress already in use") || m_log.contains("ddress is already in use");
        stop();
        if (!portTaken) {
            setError(error, QStringLiteral("demo service did not start: ") + QString::fromLocal8Bit(m_log.right(1000)));
            return false;
        }
    }
    setError(error, QStringLiteral("demo service: no free port"));
    return false;
}

void DemoServiceProcess::stop()
{
    // The child gets five seconds to end by itself before it is killed. m_dir and m_log are kept,
    // so data and output can still be read after a stop.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

bool DemoServiceProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString DemoServiceProcess::dataDir() const
{
    return m_dir ? m_dir->path() : QString();
}

QString DemoServiceProcess::caFile() const
{
    return QDir(dataDir()).filePath(QStringLiteral("ca.pem"));
}

QString DemoServiceProcess::configFile() const
{
    return QDir(dataDir()).filePath(QStringLiteral("vyx.json"));
}

QList<QSslCertificate> DemoServiceProcess::caCertificates() const
{
    return QSslCertificate::fromPath(caFile());
}

QSslConfiguration DemoServiceProcess::sslConfiguration() const
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.addCaCertificates(caCertificates());
    return conf;
}

QString DemoServiceProcess::url(const QString &host, const QString &pathAndQuery) const
{
    // The path goes in last, so percent escapes in it, such as "%20", are not taken for place
    // markers by a later arg().
    return QStringLiteral("https://%1:%2%3").arg(host).arg(m_port).arg(pathAndQuery);
}

QByteArray DemoServiceProcess::log()
{
    m_log += m_process.readAll();
    return m_log;
}

bool DemoServiceProcess::writeConfig(QString *error) const
{
    QFile source(QStringLiteral(VYX_DEMO_SOURCE_CONFIG));
    if (!source.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read ") + source.fileName());
        return false;
    }
    // With exceptions off, a parse error gives a discarded value, which the object test rejects
    // just like a top-level array.
    auto json = nlohmann::json::parse(source.readAll().toStdString(), nullptr, false);
    if (!json.is_object()) {
        setError(error, QStringLiteral("not JSON: ") + source.fileName());
        return false;
    }
    const int oldPort = json.value("servicePort", 8443);
    const std::string from = ":" + std::to_string(oldPort);
    const std::string to = ":" + std::to_string(m_port);
    for (auto &[key, value] : json.items()) {
        if (!value.is_string())
            continue;
        std::string text = value.get<std::string>();
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        value = text;
    }
    // These are set after the loop so that the port replacement does not touch the new paths.
    json["servicePort"] = m_port;
    json["caCertificateFile"] = caFile().toStdString();
    // The service makes its update key at first start; clients verify with it.
    json["updatePublicKeyFile"] = QDir(dataDir()).filePath(QStringLiteral("update-signing.pub")).toStdString();
    QFile out(configFile());
    if (!out.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("cannot write ") + out.fileName());
        return false;
    }
    out.write(QByteArray::fromStdString(json.dump(2)));
    return true;
}
