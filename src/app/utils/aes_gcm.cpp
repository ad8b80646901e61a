#include "utils/aes_gcm.h"

#include <openssl/evp.h>
#include <openssl/macros.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>

#include <dlfcn.h>

#include <cctype>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace AesGcm {

namespace {

constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

// OpenSSL's functions of the cipher, taken from its library when a message is first sealed or
// opened. Linked to the app library, libcrypto was loaded before main and its thousand
// references by name were looked up in every library of the program, some milliseconds before
// the first page; the one message the app seals is the start-up report, seconds later, and by
// then Qt's TLS backend has loaded the library anyway.
struct CipherFunctions
{
    decltype(&::EVP_CIPHER_CTX_new) newContext = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) freeContext = nullptr;
    decltype(&::EVP_CIPHER_CTX_ctrl) control = nullptr;
    decltype(&::EVP_aes_256_gcm) aes256Gcm = nullptr;
    decltype(&::EVP_EncryptInit_ex) encryptInit = nullptr;
    decltype(&::EVP_EncryptUpdate) encryptUpdate = nullptr;
    decltype(&::EVP_EncryptFinal_ex) encryptFinal = nullptr;
    decltype(&::EVP_DecryptInit_ex) decryptInit = nullptr;
    decltype(&::EVP_DecryptUpdate) decryptUpdate = nullptr;
    decltype(&::EVP_DecryptFinal_ex) decryptFinal = nullptr;
    decltype(&::RAND_bytes) randomBytes = nullptr;
    bool complete = false;
};

// The library of the OpenSSL the app was built with, stays loaded; nullptr members and
// `complete` false when it cannot be opened.
const CipherFunctions &cipher()
{
    static const CipherFunctions functions = [] {
        CipherFunctions found;
        void *library =
            ::dlopen("libcrypto.so." OPENSSL_MSTR(OPENSSL_SHLIB_VERSION), RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return found;
        const auto take = [library](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(library, name));
            return function != nullptr;
        };
        found.complete = take(found.newContext, "EVP_CIPHER_CTX_new")
                         && take(found.freeContext, "EVP_CIPHER_CTX_free")
                         && take(found.control, "EVP_CIPHER_CTX_ctrl")
                         && take(found.aes256Gcm, "EVP_aes_256_gcm")
                         && take(found.encryptInit, "EVP_EncryptInit_ex")
                         && take(found.encryptUpdate, "EVP_EncryptUpdate")
                         && take(found.encryptFinal, "EVP_EncryptFinal_ex")
                         && take(found.decryptInit, "EVP_DecryptInit_ex")
                         && take(found.decryptUpdate, "EVP_DecryptUpdate")
                         && take(found.decryptFinal, "EVP_DecryptFinal_ex")
                         && take(found.randomBytes, "RAND_bytes");
        return found;
    }();
    return functions;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX *)>;

CipherContext newContext(const CipherFunctions &functions)
{
    return CipherContext(functions.newContext(), functions.freeContext);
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
    const CipherFunctions &c = cipher();
    if (!c.complete)
        throw std::runtime_error("the OpenSSL library cannot be opened");
    Sealed sealed;
    sealed.nonce.resize(kNonceBytes);
    if (c.randomBytes(reinterpret_cast<unsigned char *>(sealed.nonce.data()), kNonceBytes) != 1)
        throw std::runtime_error("secure random generator failed");

    auto ctx = newContext(c);
    QByteArray out(plaintext.size() + kTagBytes, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    int finalBytes = 0;
    if (!ctx || c.encryptInit(ctx.get(), c.aes256Gcm(), nullptr, nullptr, nullptr) != 1
        || c.control(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || c.encryptInit(ctx.get(), nullptr, nullptr, bytes(key), bytes(sealed.nonce)) != 1
        || c.encryptUpdate(ctx.get(), outBytes, &written, bytes(plaintext),
                           static_cast<int>(plaintext.size()))
               != 1
        || c.encryptFinal(ctx.get(), outBytes + written, &finalBytes) != 1
        || c.control(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, outBytes + written + finalBytes)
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
    const CipherFunctions &c = cipher();
    if (!c.complete || key.size() != 32 || nonce.size() != kNonceBytes
        || ciphertextAndTag.size() < kTagBytes)
        return std::nullopt;
    const int cipherBytes = static_cast<int>(ciphertextAndTag.size()) - kTagBytes;
    QByteArray tag = ciphertextAndTag.right(kTagBytes);
    QByteArray out(cipherBytes, Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    int finalBytes = 0;
    auto ctx = newContext(c);
    if (!ctx || c.decryptInit(ctx.get(), c.aes256Gcm(), nullptr, nullptr, nullptr) != 1
        || c.control(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || c.decryptInit(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || c.decryptUpdate(ctx.get(), outBytes, &written, bytes(ciphertextAndTag), cipherBytes) != 1
        || c.control(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1
        || c.decryptFinal(ctx.get(), outBytes + written, &finalBytes) != 1) {
        return std::nullopt;
    }
    out.resize(written + finalBytes);
    return out;
}

} // namespace AesGcm
