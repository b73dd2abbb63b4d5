/*
 * Makes an Ed25519 key pair through OpenSSL's EVP interface and signs with it. The constructor
 * keeps the raw seed and public key as bytes, and sign() rebuilds a key object from the seed on
 * each call. If generation fails, both arrays stay empty and sign() returns an empty string.
 */
#include "test_signing_key.h"

#include <memory>
#include <openssl/evp.h>

namespace {
using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
}

TestSigningKey::TestSigningKey()
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                    &EVP_PKEY_CTX_free);
    EVP_PKEY *made = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &made) != 1)
        return;
    PKey key(made, &EVP_PKEY_free);
    // OpenSSL reads len as the buffer's capacity and overwrites it with the length written, so it
    // is set again before the second call.
    size_t len = 32;
    m_seed.resize(32);
    m_public.resize(32);
    EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char *>(m_seed.data()), &len);
    len = 32;
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(m_public.data()), &len);
}

QString TestSigningKey::sign(const QByteArray &bytes) const
{
    PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(m_seed.constData()),
                                          size_t(m_seed.size())),
             &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, Qt::Uninitialized);
    size_t len = 64;
    // Ed25519 hashes internally, so no digest is named and the whole message goes through one
    // call.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &len,
                          reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()))
            != 1)
        return {};
    return QString::fromLatin1(signature.toBase64());
}
