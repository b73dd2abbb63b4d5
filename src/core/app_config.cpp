#include "core/app_config.h"
#include "vyx_build_paths.h"
#include "vyx_builtin_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <optional>

namespace {

// An empty optional means that no configuration has been chosen yet. A load that throws leaves it
// empty, so the next instance() call tries again.
std::optional<AppConfig> &current()
{
    static std::optional<AppConfig> config;
    return config;
}

class Reader {
public:
    Reader(const QJsonObject &obj, const QString &file) : m_obj(obj), m_file(file) { }

    // Being noreturn, it lets the checks below fall through to the code that uses the value
    // without a return of their own.
    [[noreturn]] void fail(const QString &field, const QString &what) const
    {
        throw ConfigError(QStringLiteral("Configuration %1: field \"%2\" %3").arg(m_file, field, what));
    }

    QString text(const QString &field, bool required = true, bool allowEmpty = false) const
    {
        // An absent key and an explicit null take the same path here; count() differs and rejects
        // null as a non-number.
        const auto v = m_obj.value(field);
        if (v.isUndefined() || v.isNull()) {
            if (required)
                fail(field, QStringLiteral("is missing"));
            return {};
        }
        if (!v.isString())
            fail(field, QStringLiteral("must be a text"));
        const QString s = v.toString().trimmed();
        // A required text of blanks only is trimmed to "" and fails; an optional one comes back
        // empty, just as if it were absent.
        if (s.isEmpty() && required && !allowEmpty)
            fail(field, QStringLiteral("must not be empty"));
        return s;
    }

    QString url(const QString &field) const
    {
        const QString s = text(field);
        // Strict mode refuses a malformed address instead of repairing it. The parsed form serves
        // only the checks: the caller gets the trimmed text as it was written.
        const QUrl u(s, QUrl::StrictMode);
        if (!u.isValid() || u.host().isEmpty() || (u.scheme() != QLatin1String("https") && u.scheme() != QLatin1String("http")))
            fail(field, QStringLiteral("must be an http(s) address"));
        return s;
    }

    /// A whole number from 1 to max; fallback when the field is absent.
    qint64 count(const QString &field, qint64 fallback, qint64 max) const
    {
        const auto v = m_obj.value(field);
        if (v.isUndefined())
            return fallback;
        // JSON numbers arrive as doubles, so wholeness is tested by a round trip: 2.5 casts to 2
        // and fails, while 30.0 passes.
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d != static_cast<double>(static_cast<qint64>(d)) || d < 1 || d > double(max))
            fail(field, QStringLiteral("must be a whole number from 1 to %1").arg(max));
        return static_cast<qint64>(d);
    }

private:
    QJsonObject m_obj;
    QString m_file;
};

} // namespace

QString AppConfig::authority(const QString &host) const
{
    // 443 is the https default and stays out of the address: port 8443 turns "a.example" into
    // "a.example:8443".
    if (servicePort == 443)
        return host;
    return host + QLatin1Char(':') + QString::number(servicePort);
}

QString AppConfig::serviceBaseUrl() const
{
    return QStringLiteral("https://") + authority(catalogueHost) + QStringLiteral("/api-vyx/");
}

AppConfig AppConfig::parse(const QByteArray &json, const QString &fileName, const QString &baseDir)
{
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        throw ConfigError(QStringLiteral("Configuration %1: not valid JSON at offset %2: %3")
                              .arg(fileName)
                              .arg(err.offset)
                              .arg(err.errorString()));
    if (!doc.isObject())
        throw ConfigError(QStringLiteral("Configuration %1: the top level must be a JSON object").arg(fileName));
    const QJsonObject obj = doc.object();
    const Reader r(obj, fileName);

    AppConfig c;
    c.catalogueHost = r.text(QStringLiteral("catalogueHost"));
    if (obj.contains(QStringLiteral("servicePort"))) {
        const auto v = obj.value(QStringLiteral("servicePort"));
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d != static_cast<int>(d) || d < 1 || d > 65535)
            r.fail(QStringLiteral("servicePort"), QStringLiteral("must be a port number from 1 to 65535"));
        c.servicePort = static_cast<int>(d);
    }
    c.apiToken = r.text(QStringLiteral("apiToken"));
    static const QRegularExpression tokenForm(QStringLiteral("^[a-z0-9]{25}$"));
    if (!tokenForm.match(c.apiToken).hasMatch())
        r.fail(QStringLiteral("apiToken"), QStringLiteral("must be 25 lower-case letters and digits"));
    c.franchiseHost = r.text(QStringLiteral("franchiseHost"));
    c.playerPagesHost = r.text(QStringLiteral("playerPagesHost"));

    const auto frags = obj.value(QStringLiteral("downloadHostFragments"));
    if (frags.isUndefined())
        r.fail(QStringLiteral("downloadHostFragments"), QStringLiteral("is missing"));
    if (!frags.isArray() || frags.toArray().size() != 2)
        r.fail(QStringLiteral("downloadHostFragments"), QStringLiteral("must be a list of two texts"));
    for (const auto &f : frags.toArray()) {
        if (!f.isString() || f.toString().trimmed().isEmpty())
            r.fail(QStringLiteral("downloadHostFragments"), QStringLiteral("must be a list of two texts"));
        c.downloadHostFragments << f.toString().trimmed();
    }

    c.hlsJsUrl = r.text(QStringLiteral("hlsJsUrl"), false);
    c.downloadOfferRoot = r.url(QStringLiteral("downloadOfferRoot"));
    c.epgHost = r.text(QStringLiteral("epgHost"));
    c.epgBaseUrl = r.url(QStringLiteral("epgBaseUrl"));
    c.faqUrl = r.text(QStringLiteral("faqUrl"));
    c.supportEmail = r.text(QStringLiteral("supportEmail"));

    c.transferInactivitySeconds = int(r.count(QStringLiteral("transferInactivitySeconds"), 30, 3600));
    c.updateMaxUnpackedMiB = r.count(QStringLiteral("updateMaxUnpackedMiB"), 2048, 1 << 20);

    const QString ca = r.text(QStringLiteral("caCertificateFile"), false);
    if (!ca.isEmpty())
        c.caCertificateFile = QDir::cleanPath(QDir(baseDir).absoluteFilePath(ca));

    c.updatePublicKey = r.text(QStringLiteral("updatePublicKey"), false).trimmed();
    if (!c.updatePublicKey.isEmpty()) {
        const auto key = QByteArray::fromBase64Encoding(c.updatePublicKey.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!key || key.decoded.size() != 32)
            r.fail(QStringLiteral("updatePublicKey"), QStringLiteral("must be base64 of a 32-byte Ed25519 public key"));
    }
    const QString keyFile = r.text(QStringLiteral("updatePublicKeyFile"), false);
    if (!keyFile.isEmpty())
        c.updatePublicKeyFile = QDir::cleanPath(QDir(baseDir).absoluteFilePath(keyFile));
    return c;
}

AppConfig AppConfig::load(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        throw ConfigError(QStringLiteral("Configuration %1: file not found").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw ConfigError(QStringLiteral("Configuration %1: cannot be read: %2").arg(path, f.errorString()));
    // Relative paths inside the file start from the file's own folder, not from the working
    // directory.
    return parse(f.readAll(), path, QFileInfo(path).absolutePath());
}

QString AppConfig::defaultPath()
{
    const QString env = qEnvironmentVariable("VYX_CONFIG");
    // A variable that is set but empty counts as unset, which matches the test in instance().
    if (!env.isEmpty())
        return env;
    return QStringLiteral(VYX_DEFAULT_CONFIG_FILE);
}

AppConfig AppConfig::builtIn()
{
    return parse(QByteArray(kBuiltInConfigJson), QStringLiteral("(built-in)"), installedDataDir());
}

QString AppConfig::installedDataDir()
{
    // applicationDirPath() needs an application object; before one exists the result is empty.
    if (!QCoreApplication::instance())
        return {};
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vyx"));
}

const AppConfig &AppConfig::instance()
{
    auto &c = current();
    if (!c) {
        const QString path = defaultPath();
        // An installed copy has no checkout beside it: it starts on the
        // built-in configuration unless VYX_CONFIG names a file.
        if (qEnvironmentVariableIsEmpty("VYX_CONFIG") && !QFileInfo::exists(path))
            c = builtIn();
        else
            c = load(path);
    }
    return *c;
}

void AppConfig::set(const AppConfig &config)
{
    // Once a configuration is stored, this assigns into the same object, so references obtained
    // earlier from instance() show the new values.
    current() = config;
}
