#include "utils/aes_gcm.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <memory>
#include <stdexcept>

namespace AesGcm {

namespace {

constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

std::optional<QByteArray> keyFromHex(const QString &hex)
{
    if (hex.size() != 64)
        return std::nullopt;
    for (QChar c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())))
            return std::nullopt;
    }
    return QByteArray::fromHex(hex.toLatin1());
}

Sealed seal(const QByteArray &key, const QByteArray &plaintext)
{
    if (key.size() != 32)
        throw std::runtime_error("AES-256-GCM needs a 32-byte key");
    Sealed sealed;
    sealed.nonce.resize(kNonceBytes);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(sealed.nonce.data()), kNonceBytes) != 1)
        throw std::runtime_error("secure random generator failed");

    auto ctx = newContext();
    QByteArray out(plaintext.size() + kTagBytes, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    int finalBytes = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(sealed.nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), outBytes, &written, bytes(plaintext),
                             static_cast<int>(plaintext.size()))
               != 1
        || EVP_EncryptFinal_ex(ctx.get(), outBytes + written, &finalBytes) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                               outBytes + written + finalBytes)
               != 1) {
        throw std::runtime_error("AES-256-GCM encryption failed");
    }
    out.resize(written + finalBytes + kTagBytes);
    sealed.ciphertextAndTag = out;
    return sealed;
}

std::optional<QByteArray> open(const QByteArray &key, const QByteArray &nonce,
                               const QByteArray &ciphertextAndTag)
{
    if (key.size() != 32 || nonce.size() != kNonceBytes || ciphertextAndTag.size() < kTagBytes)
        return std::nullopt;
    const int cipherBytes = static_cast<int>(ciphertextAndTag.size()) - kTagBytes;
    QByteArray tag = ciphertextAndTag.right(kTagBytes);
    QByteArray out(cipherBytes, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    int finalBytes = 0;
    auto ctx = newContext();
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), outBytes, &written, bytes(ciphertextAndTag), cipherBytes)
               != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), outBytes + written, &finalBytes) != 1) {
        return std::nullopt;
    }
    out.resize(written + finalBytes);
    return out;
}

} // namespace AesGcm
