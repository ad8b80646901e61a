#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// Builds the texts with parameters of the catalogue: pieces joined in one allocation, whole
// numbers in plain ASCII digits whatever the language or the default locale.
class TextComposer
{
public:
    static QString join(std::initializer_list<QStringView> pieces);
    // "-12", "1000": no grouping, no native digits.
    static QString number(int value);
};
