/*
 * Checks downloaded installers against an Ed25519 public key, using OpenSSL. keyFrom turns the
 * configuration into a TrustedKey, setTrustedKey stores it for the whole process, and the shorter
 * checkFile reads it from there. A key that is configured but unusable leads to refusal, while no
 * configured key means checkFile returns without checking. Signatures travel as base64 text,
 * either passed in directly or kept in a .sig file beside the installer.
 */
#include "data/update/update_signature.h"

#include "core/app_config.h"
#include "core/state_error.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcUpdateSignature, "vyx.update.signature")

namespace {

constexpr qsizetype kKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;
// A detached signature file is one base64 line; anything much larger is not one.
constexpr qint64 kMaxSignatureFile = 4096;

// A function-local static, created on first use. trustedKey hands out a reference to this same
// object, so a later setTrustedKey shows through references already held.
UpdateSignature::TrustedKey &processKey()
{
    static UpdateSignature::TrustedKey key;
    return key;
}

// Accepts base64 only if it decodes without error to exactly the given length: 32 bytes take 44
// characters, 64 bytes take 88. Surrounding whitespace is dropped first, so the line end of a key
// or signature file does no harm.
std::optional<QByteArray> decodeExactly(const QString &base64, qsizetype bytes)
{
    const QByteArray text = base64.trimmed().toLatin1();
    if (text.isEmpty())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != bytes)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QString UpdateSignature::refusedMessage()
{
    return QStringLiteral("Подпись обновления не подтверждена. Обновление отменено.");
}

std::optional<QByteArray> UpdateSignature::decodeKey(const QString &base64)
{
    return decodeExactly(base64, kKeyBytes);
}

std::optional<QByteArray> UpdateSignature::decodeSignature(const QString &base64)
{
    return decodeExactly(base64, kSignatureBytes);
}

// The key text in the configuration takes precedence; the key file is read only when that text is
// empty.
UpdateSignature::TrustedKey UpdateSignature::keyFrom(const AppConfig &config)
{
    TrustedKey key;
    QString text = config.updatePublicKey;
    if (text.isEmpty() && !config.updatePublicKeyFile.isEmpty()) {
        // Set before the file is opened: an unreadable key file must make checkFile refuse
        // updates, not pass for a missing configuration.
        key.configured = true;
        QFile f(config.updatePublicKeyFile);
        if (!f.open(QIODevice::ReadOnly)) {
            key.problem = QStringLiteral("cannot read %1: %2").arg(config.updatePublicKeyFile, f.errorString());
            return key;
        }
        text = QString::fromLatin1(f.read(kMaxSignatureFile));
    }
    // An empty key file also ends here, with configured set and raw empty, so checkFile refuses.
    if (text.isEmpty())
        return key;
    key.configured = true;
    if (const auto raw = decodeKey(text))
        key.raw = *raw;
    else
        key.problem = QStringLiteral("the update key is not base64 of 32 bytes");
    return key;
}

void UpdateSignature::setTrustedKey(TrustedKey key)
{
    // An unusable key is said when an update is refused for it, not at every start.
    processKey() = std::move(key);
}

const UpdateSignature::TrustedKey &UpdateSignature::trustedKey()
{
    return processKey();
}

// False covers wrong lengths and OpenSSL failures as well as a signature that does not match;
// callers cannot tell them apart.
bool UpdateSignature::verify(const QByteArray &publicKey, const uchar *message, size_t length, const QByteArray &signature)
{
    if (publicKey.size() != kKeyBytes || signature.size() != kSignatureBytes)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const uchar *>(publicKey.constData()),
                                    size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing, and OpenSSL rejects one given here.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Ed25519 signs the whole message at once; an empty file still has a valid address.
    static const uchar empty = 0;
    // The result is 1 for a match, 0 for a mismatch and possibly negative for an error, so it is
    // compared with 1 and not used as a truth value.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const uchar *>(signature.constData()), size_t(signature.size()),
                            length ? message : &empty, length)
        == 1;
}

// Returns normally when the file may be used. A refusal throws StateError with the message for the
// user, and a file that cannot be read throws runtime_error, so callers can tell the two apart.
void UpdateSignature::checkFile(const QString &path, const std::optional<QString> &signature, const TrustedKey &key)
{
    if (!key.configured)
        return;
    const auto raw = signature ? decodeSignature(*signature) : std::nullopt;
    // Decided before the installer is opened. The log gives the key's problem first, then a
    // malformed or absent signature; the user sees the same message for each.
    if (key.raw.isEmpty() || !raw) {
        qCWarning(lcUpdateSignature).noquote() << QStringLiteral("UpdateSignature: refused %1: %2")
                                                      .arg(path,
                                                           key.raw.isEmpty() ? key.problem
                                                               : signature   ? QStringLiteral("malformed signature")
                                                                             : QStringLiteral("no signature"));
        throw StateError(refusedMessage());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    // Mapped, not read: installers are large and Ed25519 needs the message whole.
    const qint64 size = file.size();
    // An empty file cannot be mapped, so it goes to verify as a null pointer with length 0.
    const uchar *bytes = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !bytes)
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    const bool ok = verify(key.raw, bytes, size_t(size), *raw);
    // verify has finished with the bytes by now; the mapping is released before a mismatch throws.
    if (bytes)
        file.unmap(const_cast<uchar *>(bytes));
    if (!ok) {
        qCWarning(lcUpdateSignature).noquote()
            << QStringLiteral("UpdateSignature: refused %1: the signature does not match").arg(path);
        throw StateError(refusedMessage());
    }
}

void UpdateSignature::checkFile(const QString &path, const std::optional<QString> &signature)
{
    const TrustedKey &key = trustedKey();
    if (!key.configured) {
        // Static, so the notice about the absent key is logged once per run, not for each
        // installer.
        static bool said = false;
        if (!said) {
            said = true;
            qCWarning(lcUpdateSignature).noquote() << "UpdateSignature: no update key is configured; updates are not signed";
        }
        return;
    }
    checkFile(path, signature, key);
}

QString UpdateSignature::signaturePathFor(const QString &installerPath)
{
    return installerPath + QStringLiteral(".sig");
}

void UpdateSignature::writeDetached(const QString &installerPath, const QString &signature)
{
    const QString path = signaturePathFor(installerPath);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an earlier signature file as it was.
    QSaveFile file(path);
    const QByteArray text = signature.trimmed().toLatin1() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush() || !file.commit())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

// None when the file cannot be opened, which checkFile reports as no signature. An empty file
// gives an empty string instead, which counts as malformed.
std::optional<QString> UpdateSignature::readDetached(const QString &installerPath)
{
    QFile file(signaturePathFor(installerPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromLatin1(file.read(kMaxSignatureFile)).trimmed();
}
