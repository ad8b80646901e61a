#include "services/wizard/wizard_marital_status_codes.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_code_table.h"

#include <array>

namespace {

const std::array<WizardCodeTable::Row, 4> maritalStatusRows{{
    {"ledig", &AppLocalizations::wizardStufe1cFamilienstandLedig},
    {"verheiratet", &AppLocalizations::wizardStufe1cFamilienstandVerheiratet},
    {"geschieden", &AppLocalizations::wizardStufe1cFamilienstandGeschieden},
    {"verwitwet", &AppLocalizations::wizardStufe1cFamilienstandVerwitwet},
}};

} // namespace

const QStringList &WizardMaritalStatusCodes::codes()
{
    static const QStringList list = WizardCodeTable::codes(maritalStatusRows);
    return list;
}

QString WizardMaritalStatusCodes::label(const QString &code, const AppLocalizations &texts)
{
    return WizardCodeTable::label(maritalStatusRows, code, texts);
}
