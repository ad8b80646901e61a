#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// AES-256-GCM with a fresh random 12-byte nonce per message and a 16-byte tag.
namespace AesGcm {

struct Sealed
{
    QByteArray nonce;            // 12 bytes
    QByteArray ciphertextAndTag; // ciphertext followed by the 16-byte tag
};

// Turns 64 hexadecimal digits into the 32 key bytes; nullopt when the text is not such a key.
std::optional<QByteArray> keyFromHex(const QString &hex);

// Throws std::runtime_error when the key is not 32 bytes or the cipher fails.
Sealed seal(const QByteArray &key, const QByteArray &plaintext);

// nullopt when the key is wrong or the data was altered.
std::optional<QByteArray> open(const QByteArray &key, const QByteArray &nonce,
                               const QByteArray &ciphertextAndTag);

} // namespace AesGcm
