#include "services/wizard/wizard_marital_status_codes.h"

#include "l10n/app_localizations.h"

#include <array>

namespace {

struct MaritalStatusRow
{
    const char *code;
    QString (AppLocalizations::*label)() const;
};

const std::array<MaritalStatusRow, 4> maritalStatusRows{{
    {"ledig", &AppLocalizations::wizardStufe1cFamilienstandLedig},
    {"verheiratet", &AppLocalizations::wizardStufe1cFamilienstandVerheiratet},
    {"geschieden", &AppLocalizations::wizardStufe1cFamilienstandGeschieden},
    {"verwitwet", &AppLocalizations::wizardStufe1cFamilienstandVerwitwet},
}};

} // namespace

const QStringList &WizardMaritalStatusCodes::codes()
{
    static const QStringList list = [] {
        QStringList all;
        for (const MaritalStatusRow &row : maritalStatusRows)
            all.append(QString::fromLatin1(row.code));
        return all;
    }();
    return list;
}

QString WizardMaritalStatusCodes::label(const QString &code, const AppLocalizations &texts)
{
    for (const MaritalStatusRow &row : maritalStatusRows) {
        if (code == QLatin1String(row.code))
            return (texts.*row.label)();
    }
    return code;
}
