/*
 * Builds the host, port and token settings the demo service runs on. load() starts from the
 * defaults in DemoConfig and overrides a field when the JSON holds a value of the right type,
 * passing host values through hostOnly(). allHosts() then turns the result into the list of
 * addresses to certify and listen on.
 */
#include "demo_config.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace {

QString hostOnly(QString value)
{
    // Fragments and addresses may carry a scheme or port; keep the bare host.
    const int scheme = value.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        value = value.mid(scheme + 3);
    const int slash = value.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        value = value.left(slash);
    const int colon = value.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        value = value.left(colon);
    return value;
}

} // namespace

// On failure the defaults come back with *error set, so callers must check the message; error must
// not be null.
DemoConfig DemoConfig::load(const QString &path, QString *error)
{
    DemoConfig config;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return config;
    }
    // With exceptions off, malformed text yields a discarded value, which is_object() rejects
    // along with arrays and scalars.
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_object()) {
        *error = QStringLiteral("not a JSON object: ") + path;
        return config;
    }
    auto text = [&](const char *key, QString &target) {
        if (json.contains(key) && json[key].is_string() && !json[key].get<std::string>().empty())
            target = hostOnly(QString::fromStdString(json[key].get<std::string>()));
    };
    text("catalogueHost", config.catalogueHost);
    text("franchiseHost", config.franchiseHost);
    text("playerPagesHost", config.playerPagesHost);
    text("epgHost", config.epgHost);
    if (json.contains("apiToken") && json["apiToken"].is_string())
        config.apiToken = QString::fromStdString(json["apiToken"].get<std::string>());
    if (json.contains("servicePort") && json["servicePort"].is_number_integer())
        config.port = quint16(json["servicePort"].get<int>());
    // A usable list replaces the default hosts as a whole instead of adding to them.
    if (json.contains("downloadHostFragments") && json["downloadHostFragments"].is_array()) {
        QStringList hosts;
        for (const auto &v : json["downloadHostFragments"])
            if (v.is_string())
                hosts << hostOnly(QString::fromStdString(v.get<std::string>()));
        if (!hosts.isEmpty())
            config.downloadHosts = hosts;
    }
    return config;
}

QStringList DemoConfig::allHosts() const
{
    QStringList hosts{catalogueHost, franchiseHost, playerPagesHost, torrentHost};
    hosts += downloadHosts;
    hosts << epgHost << adverHost;
    // Each entry gets its own listener on the same port, so a repeated address would fail to bind
    // the second time.
    hosts.removeDuplicates();
    return hosts;
}
