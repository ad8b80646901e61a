/*
 * Pairs each relation code with the catalogue getter for its label in one table, from which both
 * the offered list and the label lookup are served.
 */
#include "services/wizard/wizard_parent_relation_codes.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_code_table.h"

#include <array>

namespace {

const std::array<WizardCodeTable::Row, 4> relationRows{{
    {"mutter", &AppLocalizations::wizardStufe1b1RelationMutter},
    {"vater", &AppLocalizations::wizardStufe1b1RelationVater},
    {"sorgeberechtigter", &AppLocalizations::wizardStufe1b1RelationSorgeberechtigter},
    {"andere", &AppLocalizations::wizardStufe1b1RelationAndere},
}};

} // namespace

const QStringList &WizardParentRelationCodes::codes()
{
    // Built on the first call and kept, so the returned reference stays valid after the call.
    static const QStringList list = WizardCodeTable::codes(relationRows);
    return list;
}

QString WizardParentRelationCodes::label(const QString &code, const AppLocalizations &texts)
{
    return WizardCodeTable::label(relationRows, code, texts);
}
