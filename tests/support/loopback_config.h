#pragma once

#include "core/app_config.h"

/// The configuration tests use against a scripted server on loopback: the
/// catalogue on 127.0.0.1, franchise on .2, player pages on .3, all on port,
/// trusting the test CA in caFile.
inline AppConfig loopbackTestConfig(quint16 port, const QString &caFile)
{
    AppConfig c;
    c.catalogueHost = QStringLiteral("127.0.0.1");
    c.servicePort = port;
    c.apiToken = QStringLiteral("testtoken0123456789abcdef");
    c.franchiseHost = QStringLiteral("127.0.0.2");
    c.playerPagesHost = QStringLiteral("127.0.0.3");
    c.downloadHostFragments = {QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.6")};
    c.downloadOfferRoot = QStringLiteral("https://127.0.0.3/");
    c.epgHost = QStringLiteral("127.0.0.7");
    c.epgBaseUrl = QStringLiteral("https://127.0.0.7:%1").arg(port);
    c.faqUrl = QStringLiteral("https://127.0.0.1/faq.html");
    c.supportEmail = QStringLiteral("support@example.test");
    c.caCertificateFile = caFile;
    return c;
}
