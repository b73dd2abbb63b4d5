#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The demo service's Ed25519 key for its update builds: made on first start
// and kept in the data folder (the private half readable by the owner only),
// so clients configured with the public half verify what it announces.
class UpdateSigner {
public:
    static std::optional<UpdateSigner> loadOrCreate(const QString &dir, QString *error);

    static QString privateKeyFileName() { return QStringLiteral("update-signing.key"); }
    static QString publicKeyFileName() { return QStringLiteral("update-signing.pub"); }

    // Base64 of the 32-byte public key.
    QString publicKeyBase64() const { return QString::fromLatin1(m_publicKey.toBase64()); }
    // Base64 of the 64-byte signature of bytes.
    QString sign(const QByteArray &bytes) const;

private:
    QByteArray m_privateKey; // 32-byte seed
    QByteArray m_publicKey;
};
