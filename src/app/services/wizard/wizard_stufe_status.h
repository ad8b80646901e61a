#pragma once

#include "services/wizard/wizard_stufe_approval.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The review state of one stage (1 to 8) of the membership application.
struct WizardStufeStatus
{
    int stufe = 0;
    // "offen", "ausgefuellt", "geprueft" or "abgelehnt".
    QString status = QStringLiteral("offen");
    std::optional<QDateTime> ausgefuelltAm;
    std::optional<QDateTime> geprueftAm;
    // The board's note (such as the reason for a rejection); never empty.
    std::optional<QString> notiz;
    QList<WizardStufeApproval> approvals;

    // Approvals whose decision is "geprueft".
    int approvalCount() const;
    bool isRejected() const;
    // Two board members approved (not one), and nobody rejected.
    bool isFullyApproved() const { return approvalCount() >= 2 && !isRejected(); }

    bool operator==(const WizardStufeStatus &other) const = default;
};
