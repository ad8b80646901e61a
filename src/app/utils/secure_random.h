#pragma once

#include <QString>

// Identifiers from the operating system's cryptographically secure random source.
namespace SecureRandom {

// `byteCount` random bytes, each as two lower-case hexadecimal digits.
QString hex(int byteCount);

} // namespace SecureRandom
