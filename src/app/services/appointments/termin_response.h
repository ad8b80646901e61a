#pragma once

#include <QColor>
#include <QString>

#include <optional>

class AppLocalizations;

// The member's answer to an appointment as the page shows it: label, Material icon and colour.
// The codes are also what TerminService::respondToTermin sends.
class TerminResponse
{
public:
    using Label = QString (AppLocalizations::*)() const;

    static constexpr const char *confirmed = "confirmed";
    static constexpr const char *declined = "declined";
    static constexpr const char *rescheduling = "rescheduling";

    Label label = nullptr;
    QString iconName;
    QColor color;

    // Absent, "pending" and any unknown code show as pending.
    static TerminResponse of(const std::optional<QString> &code);
    QString labelText(const AppLocalizations *l10n) const;
};
