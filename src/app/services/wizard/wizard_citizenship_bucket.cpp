#include "services/wizard/wizard_citizenship_bucket.h"

#include "services/wizard/wizard_eu_eea_nationalities.h"

WizardCitizenshipBucket wizardCitizenshipBucket(QStringView text)
{
    // Unicode case mapping without a locale (no Turkish dotless i).
    const QString word = text.trimmed().toString().toLower();
    if (word.isEmpty())
        return WizardCitizenshipBucket::none;
    if (word == QLatin1String("deutsch") || word == QLatin1String("german"))
        return WizardCitizenshipBucket::german;
    if (WizardEuEeaNationalities::contains(word))
        return WizardCitizenshipBucket::euEea;
    return WizardCitizenshipBucket::thirdCountry;
}

QString wizardCitizenshipBucketName(WizardCitizenshipBucket bucket)
{
    switch (bucket) {
    case WizardCitizenshipBucket::none:
        return QStringLiteral("none");
    case WizardCitizenshipBucket::german:
        return QStringLiteral("german");
    case WizardCitizenshipBucket::euEea:
        return QStringLiteral("eu_eea");
    case WizardCitizenshipBucket::thirdCountry:
        return QStringLiteral("third");
    }
    return QStringLiteral("none");
}
