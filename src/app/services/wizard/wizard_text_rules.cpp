#include "services/wizard/wizard_text_rules.h"

#include <QRegularExpression>

namespace {

bool textRuleMatchesWhole(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

// Characters, not UTF-16 units: a letter outside the basic plane counts once, and a combining
// mark belongs to the letter before it, so "é" counts once whether it was typed as one
// character or as "e" and its accent.
qsizetype textRuleCharacterCount(const QString &text)
{
    qsizetype count = 0;
    for (const char32_t c : QStringView(text).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing)
            ++count;
    }
    return count;
}

WizardTextError textRuleLetters(QStringView text, const QRegularExpression &pattern, bool required,
                                WizardTextError mismatch)
{
    const QString value = text.trimmed().toString();
    if (value.isEmpty())
        return required ? WizardTextError::required : WizardTextError::none;
    if (textRuleCharacterCount(value) < 2)
        return WizardTextError::tooShort;
    return textRuleMatchesWhole(pattern, value) ? WizardTextError::none : mismatch;
}

QRegularExpression textRuleUnicode(const char *pattern)
{
    return QRegularExpression(QString::fromUtf8(pattern),
                              QRegularExpression::UseUnicodePropertiesOption);
}

const QRegularExpression &textRulePhonePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[+0-9\\s\\-/()]{5,20}$"));
    return pattern;
}

} // namespace

WizardTextError WizardTextRules::name(QStringView text)
{
    static const QRegularExpression pattern = textRuleUnicode("^(?:\\p{L}\\p{M}*|[\\s\\-'.])+$");
    return textRuleLetters(text, pattern, true, WizardTextError::onlyLetters);
}

WizardTextError WizardTextRules::optionalName(QStringView text)
{
    static const QRegularExpression pattern = textRuleUnicode("^(?:\\p{L}\\p{M}*|[\\s\\-'.])+$");
    return textRuleLetters(text, pattern, false, WizardTextError::onlyLetters);
}

WizardTextError WizardTextRules::place(QStringView text)
{
    static const QRegularExpression pattern = textRuleUnicode("^(?:\\p{L}\\p{M}*|[\\s\\-'.,/])+$");
    return textRuleLetters(text, pattern, true, WizardTextError::onlyLetters);
}

WizardTextError WizardTextRules::word(QStringView text)
{
    static const QRegularExpression pattern =
        textRuleUnicode("^(?:\\p{L}\\p{M}*|[\\s\\-'.,/()])+$");
    return textRuleLetters(text, pattern, true, WizardTextError::onlyLetters);
}

WizardTextError WizardTextRules::street(QStringView text)
{
    static const QRegularExpression pattern =
        textRuleUnicode("^(?:\\p{L}\\p{M}*|[0-9\\s\\-'./])+$");
    return textRuleLetters(text, pattern, true, WizardTextError::invalidStreet);
}

WizardTextError WizardTextRules::city(QStringView text)
{
    static const QRegularExpression pattern =
        textRuleUnicode("^(?:\\p{L}\\p{M}*|[\\s\\-'./,()])+$");
    return textRuleLetters(text, pattern, true, WizardTextError::onlyLetters);
}

WizardTextError WizardTextRules::phone(QStringView text)
{
    const QString value = text.trimmed().toString();
    if (value.isEmpty())
        return WizardTextError::required;
    return textRuleMatchesWhole(textRulePhonePattern(), value) ? WizardTextError::none
                                                               : WizardTextError::invalidPhone;
}

WizardTextError WizardTextRules::mobile(QStringView text)
{
    if (text.trimmed() == QLatin1String("+49"))
        return WizardTextError::required;
    return phone(text);
}

WizardTextError WizardTextRules::hausnummer(QStringView text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]+[a-zA-Z]?(?:[/-][0-9]+[a-zA-Z]?)?$"));
    const QString value = text.trimmed().toString();
    if (value.isEmpty())
        return WizardTextError::required;
    return textRuleMatchesWhole(pattern, value) ? WizardTextError::none
                                                : WizardTextError::invalidHausnummer;
}

WizardTextError WizardTextRules::plz(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4,10}$"));
    const QString value = text.trimmed().toString();
    if (value.isEmpty())
        return WizardTextError::required;
    return textRuleMatchesWhole(pattern, value) ? WizardTextError::none
                                                : WizardTextError::invalidPlz;
}

bool WizardTextRules::isPhoneCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '/' || u == '(' || u == ')'
           || u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v';
}
