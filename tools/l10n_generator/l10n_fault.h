#pragma once

#include <QString>

// A fault in a resource file, told the way compilers do so editors can jump to it:
// "file:line: key: fault" (without the key when the fault is not about one).
struct L10nFault
{
    QString path;
    int line = 0;
    QString key;
    QString message;

    QString text() const
    {
        const QString where =
            path + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ");
        return key.isEmpty() ? where + message : where + key + QStringLiteral(": ") + message;
    }
};
