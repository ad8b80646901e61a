#include "services/appointments/termin_response.h"

#include "l10n/app_localizations.h"

#include <array>

namespace {

struct TerminResponseRow
{
    const char *code;
    TerminResponse::Label label;
    const char *icon;
    QRgb color;
};

const std::array<TerminResponseRow, 3> terminResponseRows{{
    {TerminResponse::confirmed, &AppLocalizations::statusConfirmed, "check_circle", 0xFF4CAF50},
    {TerminResponse::declined, &AppLocalizations::statusDeclined, "cancel", 0xFFF44336},
    {TerminResponse::rescheduling, &AppLocalizations::statusRescheduling, "schedule", 0xFF2196F3},
}};

const TerminResponseRow terminPendingRow{"pending", &AppLocalizations::statusPending,
                                         "hourglass_empty", 0xFFFF9800};

TerminResponse terminResponseFrom(const TerminResponseRow &row)
{
    return {row.label, QString::fromLatin1(row.icon), QColor::fromRgb(row.color)};
}

} // namespace

TerminResponse TerminResponse::of(const std::optional<QString> &code)
{
    if (code) {
        for (const auto &row : terminResponseRows) {
            if (*code == QLatin1String(row.code))
                return terminResponseFrom(row);
        }
    }
    return terminResponseFrom(terminPendingRow);
}

QString TerminResponse::labelText(const AppLocalizations *l10n) const
{
    if (!l10n)
        return QString();
    return (l10n->*label)();
}
