#include "services/wizard/wizard_parent_relation_codes.h"

#include "l10n/app_localizations.h"

#include <array>

namespace {

struct RelationRow
{
    const char *code;
    QString (AppLocalizations::*label)() const;
};

const std::array<RelationRow, 4> relationRows{{
    {"mutter", &AppLocalizations::wizardStufe1b1RelationMutter},
    {"vater", &AppLocalizations::wizardStufe1b1RelationVater},
    {"sorgeberechtigter", &AppLocalizations::wizardStufe1b1RelationSorgeberechtigter},
    {"andere", &AppLocalizations::wizardStufe1b1RelationAndere},
}};

} // namespace

const QStringList &WizardParentRelationCodes::codes()
{
    static const QStringList list = [] {
        QStringList all;
        for (const RelationRow &row : relationRows)
            all.append(QString::fromLatin1(row.code));
        return all;
    }();
    return list;
}

QString WizardParentRelationCodes::label(const QString &code, const AppLocalizations &texts)
{
    for (const RelationRow &row : relationRows) {
        if (code == QLatin1String(row.code))
            return (texts.*row.label)();
    }
    return code;
}
