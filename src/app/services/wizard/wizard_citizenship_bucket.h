#pragma once

#include <QString>
#include <QStringView>

// How a nationality decides the residence status: none entered yet, German (no residence
// title needed), EU/EEA/Swiss (free movement) or a third country (a title must be chosen).
enum class WizardCitizenshipBucket {
    none,
    german,
    euEea,
    thirdCountry,
};

// The bucket of a nationality field's text. The whole trimmed, lower-cased text is compared:
// "deutsch, rumänisch" is one unknown word, so it falls in the third-country bucket.
WizardCitizenshipBucket wizardCitizenshipBucket(QStringView text);
// The name the verification record uses: "none", "german", "eu_eea", "third".
QString wizardCitizenshipBucketName(WizardCitizenshipBucket bucket);
