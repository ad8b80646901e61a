#include "services/wizard/wizard_code_table.h"

#include "l10n/app_localizations.h"

QStringList WizardCodeTable::codes(std::span<const Row> rows)
{
    QStringList all;
    for (const Row &row : rows)
        all.append(QString::fromLatin1(row.code));
    return all;
}

QString WizardCodeTable::label(std::span<const Row> rows, const QString &code,
                               const AppLocalizations &texts)
{
    for (const Row &row : rows) {
        if (code == QLatin1String(row.code))
            return (texts.*row.label)();
    }
    return code;
}
