#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One board member's decision on a stage of the membership application.
struct WizardStufeApproval
{
    QString decision = QStringLiteral("geprueft");
    std::optional<QDateTime> approvedAt;
    QString approverName = QStringLiteral("Vorstand");

    bool isApproval() const { return decision == QLatin1String("geprueft"); }
    bool isRejection() const { return decision == QLatin1String("abgelehnt"); }

    bool operator==(const WizardStufeApproval &other) const = default;
};
