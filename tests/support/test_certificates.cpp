/*
 * Builds a self-signed CA and a server certificate under it with OpenSSL, then carries them into
 * Qt's classes as PEM text. The constructor does the work in a fixed order: key, unsigned
 * certificate, issuer name, extensions and the signature last, since it covers all the rest. Most
 * failures pass through check(), which throws, and the owning pointers release the OpenSSL objects
 * on the way out.
 */
#include "test_certificates.h"

#include <QFile>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <memory>
#include <stdexcept>

namespace {

// The free function is a template argument, so one deleter type serves keys, certificates and BIOs
// without storing a pointer.
template <typename T, void (*F)(T *)>
struct Free {
    void operator()(T *p) const { F(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Free<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Free<BIO, BIO_free_all>>;

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificates: ") + what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// Works only on a certificate that already has its public key, because "hash" is computed from it.
// "keyid" copies the issuer's subject key identifier, so the issuer must have that extension
// first.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext() stores a copy, so the original is freed here.
    X509_EXTENSION_free(ext);
}

// Leaves the issuer name and the signature to the caller.
Cert newCert(EVP_PKEY *key, const char *commonName, long serial)
{
    Cert cert(X509_new());
    check(cert != nullptr, "certificate");
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago until seven days ahead, so a small clock difference does no harm.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("VYX tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    return cert;
}

QByteArray pem(X509 *cert)
{
    Bio bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), cert) == 1, "PEM certificate");
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio.get(), &data);
    // The data belongs to the BIO, so it is copied before the BIO is freed on return.
    return QByteArray(data, int(len));
}

QByteArray pem(EVP_PKEY *key)
{
    Bio bio(BIO_new(BIO_s_mem()));
    // The null cipher writes the key unencrypted, so Qt can read it without a passphrase.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "PEM key");
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(len));
}

// Keeps serials distinct within the process: the first instance uses 1001 and 1002, the next 1003
// and 1004.
long nextSerial()
{
    static long serial = 1000;
    return ++serial;
}

} // namespace

TestCertificates::TestCertificates()
{
    Key caKey = newKey();
    Cert ca = newCert(caKey.get(), "VYX Test CA", nextSerial());
    // Issuer and subject are the same name, which makes this a self-signed root.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "signing the CA");

    Key serverKey = newKey();
    Cert server = newCert(serverKey.get(), "localhost", nextSerial());
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), ca.get(), NID_subject_key_identifier, "hash");
    addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid");
    // A client that connects by IP address compares it with these IP entries, so a test on another
    // address needs it added here.
    addExtension(server.get(), ca.get(), NID_subject_alt_name,
                 "DNS:localhost,IP:127.0.0.1,IP:127.0.0.2,IP:127.0.0.3,IP:127.0.0.4,IP:127.0.0.5,"
                 "IP:127.0.0.6,IP:127.0.0.7,IP:127.0.0.8,IP:127.0.0.9");
    check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "signing the server certificate");

    m_ca = QSslCertificate(pem(ca.get()), QSsl::Pem);
    m_server = QSslCertificate(pem(server.get()), QSsl::Pem);
    // The algorithm must match what newKey() makes, or Qt cannot read the key.
    m_serverKey = QSslKey(pem(serverKey.get()), QSsl::Ec, QSsl::Pem);
    // Qt returns null objects for unreadable PEM instead of throwing, so this turns them into an
    // exception.
    check(!m_ca.isNull() && !m_server.isNull() && !m_serverKey.isNull(), "reading back into Qt");
}

bool TestCertificates::writeCaFile(const QString &path) const
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(caPem()) >= 0;
}
