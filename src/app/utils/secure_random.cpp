#include "utils/secure_random.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace SecureRandom {

QString hex(int byteCount)
{
    QByteArray bytes(byteCount, Qt::Uninitialized);
    // system() draws from the kernel's generator (getrandom), which is fit for secrets;
    // the seeded global() generator is not.
    QRandomGenerator *source = QRandomGenerator::system();
    for (auto &byte : bytes)
        byte = char(source->bounded(256));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace SecureRandom
