#pragma once

#include <QString>
#include <QStringList>

// The hosts and token shared with the client's configuration file, plus the
// hosts that only the service's own "domain/" answer names.
struct DemoConfig {
    QString catalogueHost = QStringLiteral("127.0.0.1");
    QString franchiseHost = QStringLiteral("127.0.0.2");
    QString playerPagesHost = QStringLiteral("127.0.0.3");
    QString torrentHost = QStringLiteral("127.0.0.4");
    QStringList downloadHosts = {QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6")};
    QString epgHost = QStringLiteral("127.0.0.7");
    QString adverHost = QStringLiteral("127.0.0.8");
    QString apiToken = QStringLiteral("vyxdemo4k7q2m9x3p8r1t6w5z");
    quint16 port = 8443;

    // Reads the client's configuration file; missing keys keep the defaults.
    static DemoConfig load(const QString &path, QString *error);

    // "host:port" as the records carry it.
    QString hostPort(const QString &host) const { return host + QLatin1Char(':') + QString::number(port); }
    QString origin(const QString &host) const { return QStringLiteral("https://") + hostPort(host); }
    QStringList allHosts() const;
};
