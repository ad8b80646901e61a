#include "services/appointments/termin_category.h"

#include "l10n/app_localizations.h"

#include <array>

namespace {

struct TerminCategoryRow
{
    const char *code;
    TerminCategory::Label label;
    QRgb color;
};

const std::array<TerminCategoryRow, 4> terminCategoryRows{{
    {"vorstandssitzung", &AppLocalizations::categoryVorstandssitzung, 0xFF9C27B0},
    {"mitgliederversammlung", &AppLocalizations::categoryMitgliederversammlung, 0xFF2196F3},
    {"schulung", &AppLocalizations::categorySchulung, 0xFF4CAF50},
    {"sonstiges", &AppLocalizations::categorySonstiges, 0xFFFFA726},
}};

constexpr QRgb terminUnknownCategoryColor = 0xFF9E9E9E;

} // namespace

TerminCategory TerminCategory::of(const QString &code)
{
    for (const auto &row : terminCategoryRows) {
        if (code == QLatin1String(row.code))
            return {code, row.label, QColor::fromRgb(row.color)};
    }
    return {code, nullptr, QColor::fromRgb(terminUnknownCategoryColor)};
}

QString TerminCategory::labelText(const AppLocalizations *l10n) const
{
    if (!label || !l10n)
        return code;
    return (l10n->*label)();
}
