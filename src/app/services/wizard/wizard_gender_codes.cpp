#include "services/wizard/wizard_gender_codes.h"

#include "l10n/app_localizations.h"

#include <array>

namespace {

struct GenderRow
{
    const char *code;
    QString (AppLocalizations::*label)() const;
};

const std::array<GenderRow, 4> genderRows{{
    {"maennlich", &AppLocalizations::wizardStufe1cGeschlechtMaennlich},
    {"weiblich", &AppLocalizations::wizardStufe1cGeschlechtWeiblich},
    {"divers", &AppLocalizations::wizardStufe1cGeschlechtDivers},
    {"keine_angabe", &AppLocalizations::wizardStufe1cGeschlechtKeineAngabe},
}};

} // namespace

const QStringList &WizardGenderCodes::codes()
{
    static const QStringList list = [] {
        QStringList all;
        for (const GenderRow &row : genderRows)
            all.append(QString::fromLatin1(row.code));
        return all;
    }();
    return list;
}

QString WizardGenderCodes::label(const QString &code, const AppLocalizations &texts)
{
    for (const GenderRow &row : genderRows) {
        if (code == QLatin1String(row.code))
            return (texts.*row.label)();
    }
    return code;
}
