#include "l10n/plural_choice.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <memory>

namespace {

// ICU builds a rule set per language; counted texts are read on every rebuild, so each set is
// built once and kept.
const icu::PluralRules *pluralChoiceRulesFor(QStringView language)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<icu::PluralRules>> cache;
    const QMutexLocker locker(&mutex);
    const QString code = language.toString();
    auto it = cache.constFind(code);
    if (it == cache.constEnd()) {
        UErrorCode status = U_ZERO_ERROR;
        std::shared_ptr<icu::PluralRules> rules(
            icu::PluralRules::forLocale(icu::Locale(code.toLatin1().constData()), status));
        if (U_FAILURE(status))
            rules.reset();
        it = cache.insert(code, rules);
    }
    return it->get();
}

} // namespace

PluralChoice::Category PluralChoice::cldrCategory(QStringView language, int count)
{
    const icu::PluralRules *rules = pluralChoiceRulesFor(language);
    if (!rules)
        return Other;
    const icu::UnicodeString keyword = rules->select(int32_t(count));
    const auto is = [&keyword](const char16_t *name) {
        return keyword == icu::UnicodeString(name);
    };
    if (is(u"zero"))
        return Zero;
    if (is(u"one"))
        return One;
    if (is(u"two"))
        return Two;
    if (is(u"few"))
        return Few;
    if (is(u"many"))
        return Many;
    return Other;
}

PluralChoice::Category PluralChoice::select(QStringView language, int count, unsigned givenForms)
{
    const auto given = [givenForms](Category form) { return (givenForms & form) != 0; };
    if (count == 0 && given(Zero))
        return Zero;
    if (count == 1 && given(One))
        return One;
    if (count == 2 && given(Two))
        return Two;
    const Category category = cldrCategory(language, count);
    if (category == Two && !given(Two))
        return given(Few) ? Few : Other;
    return given(category) ? category : Other;
}
