#include "l10n/text_composer.h"

QString TextComposer::join(std::initializer_list<QStringView> pieces)
{
    qsizetype size = 0;
    for (const QStringView piece : pieces)
        size += piece.size();
    QString text;
    text.reserve(size);
    for (const QStringView piece : pieces)
        text.append(piece);
    return text;
}

QString TextComposer::number(int value)
{
    // QString::number never consults the locale.
    return QString::number(value);
}
