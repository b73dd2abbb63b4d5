#pragma once

#include <QByteArray>
#include <QString>

/// A throw-away Ed25519 key pair for tests of signed updates.
class TestSigningKey {
public:
    TestSigningKey();
    /// Base64 of the 32-byte public key.
    QString publicKeyBase64() const { return QString::fromLatin1(m_public.toBase64()); }
    QByteArray publicKey() const { return m_public; }
    /// Base64 of the 64-byte signature of bytes.
    QString sign(const QByteArray &bytes) const;

private:
    QByteArray m_seed;
    QByteArray m_public;
};
