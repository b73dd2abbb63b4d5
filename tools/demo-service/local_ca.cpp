/*
 * Builds, stores and reloads a small certificate authority with OpenSSL and hands the results out
 * as PEM bytes or Qt types. The object holds only PEM, so keys and certificates are parsed again
 * whenever they are needed and no OpenSSL handle outlives a call. loadOrCreate() ties the parts
 * together: load() and serverCovers() decide whether a folder can be used as it stands,
 * issueServerCertificate() renews just the server half, and generate() starts from nothing.
 * Certificates are assembled first and signed last, because a signature covers the extensions too.
 */
#include "local_ca.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

// One deleter serves three OpenSSL types: overload resolution on the pointer type picks the
// matching free function, so early returns below release what they hold.
struct Free {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(X509 *p) const { X509_free(p); }
    void operator()(BIO *p) const { BIO_free(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;
using Bio = std::unique_ptr<BIO, Free>;

// The error pointer is optional; loadOrCreate() probes with load(dir) and passes none.
void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// The curve ties in with QSsl::Ec in serverKey(); another algorithm here needs a change there. The
// result is null when generation fails, which both callers test.
PKey newKey()
{
    return PKey(EVP_EC_gen("P-256"));
}

// Makes a deep copy, because the data pointer belongs to the BIO and dies with it when the caller
// returns.
QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(len));
}

// No cipher is given, so the PEM holds the key unencrypted and readKey() needs no passphrase.
// Returns an empty array on failure.
QByteArray keyPem(EVP_PKEY *key)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr))
        return {};
    return bioBytes(bio.get());
}

QByteArray certPem(X509 *cert)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_X509(bio.get(), cert))
        return {};
    return bioBytes(bio.get());
}

PKey readKey(const QByteArray &pem)
{
    // The BIO reads the caller's bytes in place without copying, so pem has to stay alive until
    // parsing is done. Bad PEM gives a null result, which load() uses as its validity test.
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return PKey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

Cert readCert(const QByteArray &pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    return Cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

// The value uses OpenSSL's configuration syntax, for example "critical,CA:FALSE". The context
// carries issuer and subject because some values are computed from them: "hash" digests the
// subject's public key and "keyid:always" copies the issuer's key identifier.
bool addExtension(X509 *cert, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
    if (!ext)
        return false;
    // Position -1 appends. The certificate takes its own copy, so the extension is freed here
    // whether or not adding it worked.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Server certificates are reissued under the same CA, and issuer plus serial must identify a
// single certificate, so each gets a random number of up to 127 bits.
bool setRandomSerial(X509 *cert)
{
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return false;
    bytes[0] &= 0x7f; // keep the serial positive
    BIGNUM *bn = BN_bin2bn(bytes, sizeof bytes, nullptr);
    if (!bn)
        return false;
    // Writes straight into the serial field owned by the certificate; nothing has to be set
    // afterwards.
    const bool ok = BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert)) != nullptr;
    BN_free(bn);
    return ok;
}

// A null issuer means a self-signed CA: the subject name doubles as issuer name and the CA
// extensions are added here. With an issuer, the caller adds the extensions. In both cases the
// result is still unsigned.
Cert makeCert(EVP_PKEY *subjectKey, const QByteArray &commonName, X509 *issuer, EVP_PKEY *issuerKey, long validSeconds)
{
    Cert cert(X509_new());
    if (!cert)
        return {};
    // Version numbers count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    if (!setRandomSerial(cert.get()))
        return {};
    // A day of slack for clocks that differ between processes and machines.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), validSeconds);
    // Has to come before the extensions, since the subject key identifier is hashed from this key.
    X509_set_pubkey(cert.get(), subjectKey);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("VYX local"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName.constData()), -1, -1,
                               0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509 *issuerCert = issuer ? issuer : cert.get();
    if (!issuer) {
        // pathlen:0 lets this CA sign end certificates but no further CAs. The subject key
        // identifier is needed later, when server certificates refer to it through "keyid:always".
        if (!addExtension(cert.get(), issuerCert, NID_basic_constraints, "critical,CA:TRUE,pathlen:0")
            || !addExtension(cert.get(), issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign")
            || !addExtension(cert.get(), issuerCert, NID_subject_key_identifier, "hash"))
            return {};
    }
    (void)issuerKey;
    return cert;
}

// Must be the last step on a certificate, as changing any signed field afterwards invalidates the
// signature. X509_sign returns the signature's length, or 0 on failure.
bool sign(X509 *cert, EVP_PKEY *key)
{
    return X509_sign(cert, key, EVP_sha256()) > 0;
}

QByteArray altNames(const QStringList &ips, const QStringList &names)
{
    QStringList parts;
    for (const QString &ip : ips)
        parts << QStringLiteral("IP:") + ip;
    for (const QString &n : names)
        parts << QStringLiteral("DNS:") + n;
    return parts.join(u',').toLatin1();
}

// 315,360,000 seconds, which still fits where long has 32 bits.
constexpr long kCaValidity = 10L * 365 * 86400;
constexpr long kServerValidity = 800L * 86400; // under the 825-day browser limit

bool readFile(const QString &path, QByteArray *out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *out = f.readAll();
    return true;
}

// QSaveFile writes to a temporary file and commit() renames it over the target, so a failed write
// leaves the previous file untouched.
bool writeFile(const QString &path, const QByteArray &data, bool secret)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(data);
    if (!f.commit())
        return false;
    if (secret)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace

std::optional<LocalCa> LocalCa::generate(const QStringList &ipAddresses, const QStringList &hostNames, QString *error)
{
    PKey caKey = newKey();
    if (!caKey) {
        setError(error, QStringLiteral("LocalCa: key generation failed"));
        return std::nullopt;
    }
    Cert ca = makeCert(caKey.get(), "VYX local CA", nullptr, caKey.get(), kCaValidity);
    if (!ca || !sign(ca.get(), caKey.get())) {
        setError(error, QStringLiteral("LocalCa: CA certificate failed"));
        return std::nullopt;
    }
    LocalCa result;
    result.m_caCertPem = certPem(ca.get());
    result.m_caKeyPem = keyPem(caKey.get());
    // Reads the CA back from the two PEM members, so they must be filled before this call.
    auto server = result.issueServerCertificate(ipAddresses, hostNames, error);
    if (!server)
        return std::nullopt;
    result.m_serverCertPem = server->first;
    result.m_serverKeyPem = server->second;
    return result;
}

// Changes nothing in the object: the new pair is only returned, and storing it is up to the
// caller.
std::optional<std::pair<QByteArray, QByteArray>>
LocalCa::issueServerCertificate(const QStringList &ipAddresses, const QStringList &hostNames, QString *error) const
{
    PKey caKey = readKey(m_caKeyPem);
    Cert ca = readCert(m_caCertPem);
    PKey key = newKey();
    if (!caKey || !ca || !key) {
        setError(error, QStringLiteral("LocalCa: CA key or certificate unreadable"));
        return std::nullopt;
    }
    // The common name is the first host name, else the first address, else localhost. Clients
    // match against subjectAltName, which lists every entry.
    const QByteArray cn = !hostNames.isEmpty() ? hostNames.first().toLatin1()
        : !ipAddresses.isEmpty()               ? ipAddresses.first().toLatin1()
                                               : QByteArray("localhost");
    Cert cert = makeCert(key.get(), cn, ca.get(), caKey.get(), kServerValidity);
    const QByteArray san = altNames(ipAddresses, hostNames);
    // The chain stops at the first failure, and signing comes at its end so that it covers all the
    // extensions.
    if (!cert || !addExtension(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE")
        || !addExtension(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment")
        || !addExtension(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth")
        || !addExtension(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always")
        || (!san.isEmpty() && !addExtension(cert.get(), ca.get(), NID_subject_alt_name, san)) || !sign(cert.get(), caKey.get())) {
        setError(error, QStringLiteral("LocalCa: server certificate failed"));
        return std::nullopt;
    }
    return std::make_pair(certPem(cert.get()), keyPem(key.get()));
}

std::optional<LocalCa> LocalCa::load(const QString &dir, QString *error)
{
    LocalCa ca;
    const QDir d(dir);
    if (!readFile(d.filePath(caFileName()), &ca.m_caCertPem) || !readFile(d.filePath(caKeyFileName()), &ca.m_caKeyPem)
        || !readFile(d.filePath(serverCertFileName()), &ca.m_serverCertPem)
        || !readFile(d.filePath(serverKeyFileName()), &ca.m_serverKeyPem)) {
        setError(error, QStringLiteral("LocalCa: missing files in ") + dir);
        return std::nullopt;
    }
    // Parses each part once, so that a damaged file makes loading fail here and not at a later
    // use.
    if (!readCert(ca.m_caCertPem) || !readKey(ca.m_caKeyPem) || !readCert(ca.m_serverCertPem) || !readKey(ca.m_serverKeyPem)) {
        setError(error, QStringLiteral("LocalCa: unreadable PEM in ") + dir);
        return std::nullopt;
    }
    return ca;
}

std::optional<LocalCa> LocalCa::loadOrCreate(const QString &dir, const QStringList &ipAddresses, const QStringList &hostNames,
                                             QString *error)
{
    if (auto existing = load(dir); existing && existing->serverCovers(ipAddresses, hostNames)) {
        // A certificate with a week or less to run counts as used up even if its names fit: one
        // expiring in 5 days is reissued, one with 8 days left is kept.
        const QDateTime expiry = existing->serverCertificate().expiryDate();
        if (expiry > QDateTime::currentDateTimeUtc().addDays(7))
            return existing;
    }
    // Keep the CA (clients may already trust it); only reissue the server part.
    if (auto existing = load(dir)) {
        if (auto server = existing->issueServerCertificate(ipAddresses, hostNames, error)) {
            existing->m_serverCertPem = server->first;
            existing->m_serverKeyPem = server->second;
            if (!existing->save(dir, error))
                return std::nullopt;
            return existing;
        }
    }
    // Reached when the folder does not load or the old CA cannot issue. This replaces the CA as
    // well, so clients that trusted the previous one must be given the new ca.pem.
    auto fresh = generate(ipAddresses, hostNames, error);
    if (!fresh || !fresh->save(dir, error))
        return std::nullopt;
    return fresh;
}

bool LocalCa::save(const QString &dir, QString *error) const
{
    if (!QDir().mkpath(dir)) {
        setError(error, QStringLiteral("LocalCa: cannot create ") + dir);
        return false;
    }
    const QDir d(dir);
    if (!writeFile(d.filePath(caKeyFileName()), m_caKeyPem, true)
        || !writeFile(d.filePath(serverKeyFileName()), m_serverKeyPem, true)
        || !writeFile(d.filePath(serverCertFileName()), m_serverCertPem, false)
        || !writeFile(d.filePath(caFileName()), m_caCertPem, false)) {
        setError(error, QStringLiteral("LocalCa: cannot write into ") + dir);
        return false;
    }
    return true;
}

QSslCertificate LocalCa::caCertificate() const
{
    return QSslCertificate(m_caCertPem, QSsl::Pem);
}

QSslCertificate LocalCa::serverCertificate() const
{
    return QSslCertificate(m_serverCertPem, QSsl::Pem);
}

QSslKey LocalCa::serverKey() const
{
    return QSslKey(m_serverKeyPem, QSsl::Ec, QSsl::Pem);
}

// Extra entries in the certificate do no harm, and empty lists are covered trivially.
bool LocalCa::serverCovers(const QStringList &ipAddresses, const QStringList &hostNames) const
{
    const auto san = serverCertificate().subjectAlternativeNames();
    const QStringList dns = san.values(QSsl::DnsEntry);
    const QStringList ips = san.values(QSsl::IpAddressEntry);
    for (const QString &ip : ipAddresses) {
        // Compared as addresses, not text, so that "::1" matches "0:0:0:0:0:0:0:1".
        const QHostAddress want(ip);
        bool found = false;
        for (const QString &have : ips)
            found = found || QHostAddress(have) == want;
        if (!found)
            return false;
    }
    for (const QString &n : hostNames)
        if (!dns.contains(n, Qt::CaseInsensitive))
            return false;
    return true;
}
