#include "services/wizard/wizard_gender_codes.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_code_table.h"

#include <array>

namespace {

const std::array<WizardCodeTable::Row, 4> genderRows{{
    {"maennlich", &AppLocalizations::wizardStufe1cGeschlechtMaennlich},
    {"weiblich", &AppLocalizations::wizardStufe1cGeschlechtWeiblich},
    {"divers", &AppLocalizations::wizardStufe1cGeschlechtDivers},
    {"keine_angabe", &AppLocalizations::wizardStufe1cGeschlechtKeineAngabe},
}};

} // namespace

const QStringList &WizardGenderCodes::codes()
{
    static const QStringList list = WizardCodeTable::codes(genderRows);
    return list;
}

QString WizardGenderCodes::label(const QString &code, const AppLocalizations &texts)
{
    return WizardCodeTable::label(genderRows, code, texts);
}
