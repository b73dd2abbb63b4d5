/*
 * Keeps an Ed25519 key pair in a folder and signs byte arrays with it. loadOrCreate() reads the
 * seed or makes a new one, derives the public half and writes that out again; sign() rebuilds the
 * OpenSSL key from the seed on each call, so a signer holds just two byte arrays and copies
 * freely. Loading reports failure by nullopt, signing by an empty string.
 */
#include "update_signer.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <memory>
#include <openssl/evp.h>

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The holder is empty when OpenSSL refuses the seed, so callers must test it before use.
PKey fromSeed(const QByteArray &seed)
{
    return PKey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(seed.constData()),
                                             size_t(seed.size())),
                &EVP_PKEY_free);
}

QByteArray rawKey(EVP_PKEY *key, bool privateHalf)
{
    // OpenSSL reads the buffer's size from len and writes back the length it used; anything but 32
    // counts as failure.
    size_t len = 32;
    QByteArray out(32, Qt::Uninitialized);
    const int ok = privateHalf ? EVP_PKEY_get_raw_private_key(key, reinterpret_cast<unsigned char *>(out.data()), &len)
                               : EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(out.data()), &len);
    return ok == 1 && len == 32 ? out : QByteArray();
}

bool writeText(const QString &path, const QByteArray &text, QFile::Permissions permissions, QString *error)
{
    // The text goes to a temporary file that replaces the old one at commit(), so a failed write
    // leaves the old file as it was. Permissions are set before the first byte is written.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(permissions) || f.write(text) != text.size() || !f.flush()
        || !f.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace

std::optional<UpdateSigner> UpdateSigner::loadOrCreate(const QString &dir, QString *error)
{
    const QString keyPath = QDir(dir).filePath(privateKeyFileName());
    const QString pubPath = QDir(dir).filePath(publicKeyFileName());
    QByteArray seed;
    QFile existing(keyPath);
    if (existing.open(QIODevice::ReadOnly)) {
        const auto decoded =
            QByteArray::fromBase64Encoding(existing.readAll().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        // Strict decoding would reject the newline this code writes at the end, hence trimmed()
        // above. A damaged key is refused and not replaced, since a new one would not match
        // clients that hold the old public half.
        if (!decoded || decoded.decoded.size() != 32) {
            *error = QStringLiteral("%1 is not an update signing key; delete it to make a new one").arg(keyPath);
            return std::nullopt;
        }
        seed = decoded.decoded;
    }
    PKey key(nullptr, &EVP_PKEY_free);
    if (seed.isEmpty()) {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        &EVP_PKEY_CTX_free);
        EVP_PKEY *made = nullptr;
        if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &made) != 1) {
            *error = QStringLiteral("cannot make an Ed25519 key");
            return std::nullopt;
        }
        // Handing the key to its owner at once frees it on the early returns below.
        key.reset(made);
        seed = rawKey(key.get(), true);
        if (seed.isEmpty() || !writeText(keyPath, seed.toBase64() + '\n', QFile::ReadOwner | QFile::WriteOwner, error))
            return std::nullopt;
    } else {
        key = fromSeed(seed);
    }
    UpdateSigner signer;
    signer.m_privateKey = seed;
    // The public half always comes from the seed, never from the .pub file, so the two cannot
    // disagree.
    signer.m_publicKey = key ? rawKey(key.get(), false) : QByteArray();
    if (signer.m_publicKey.isEmpty()) {
        *error = QStringLiteral("cannot read the public half of ") + keyPath;
        return std::nullopt;
    }
    if (!writeText(pubPath, signer.m_publicKey.toBase64() + '\n',
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther, error))
        return std::nullopt;
    return signer;
}

QString UpdateSigner::sign(const QByteArray &bytes) const
{
    const PKey key = fromSeed(m_privateKey);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, Qt::Uninitialized);
    size_t len = size_t(signature.size());
    // Ed25519 signs the whole message in one call and takes no separate digest, hence the null
    // digest. The 64 bytes become 88 Base64 characters.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &len,
                          reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()))
            != 1)
        return {};
    return QString::fromLatin1(signature.left(int(len)).toBase64());
}
