#pragma once

#include <QStringView>

// Chooses the plural form of a counted text: the rules of the catalogue first (an exact 0, 1 or
// 2 picks a zero, one or two form outright), then the CLDR plural category of the count in the
// language, falling back to the forms the text actually has.
class PluralChoice
{
public:
    // The CLDR categories; as bits they also describe the forms a text gives.
    enum Category : unsigned {
        Zero = 1u << 0,
        One = 1u << 1,
        Two = 1u << 2,
        Few = 1u << 3,
        Many = 1u << 4,
        Other = 1u << 5,
    };

    // The CLDR plural category of `count` in `language` (ICU's rules); Other when ICU has no
    // rules for the code.
    static Category cldrCategory(QStringView language, int count);

    // The form a text with the forms `givenForms` (bits of Category; Other is always among
    // them) shows for `count` in `language`. Always one of the given forms.
    static Category select(QStringView language, int count, unsigned givenForms);
};
