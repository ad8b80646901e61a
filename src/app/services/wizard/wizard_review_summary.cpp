/*
 * Condenses the stage records into counters and a card state, and fills them up to a complete list
 * of rows.
 */
#include "services/wizard/wizard_review_summary.h"

#include <QHash>

#include <algorithm>

WizardReviewSummary WizardReviewSummary::of(const QList<WizardStufeStatus> &stufen, bool isActive)
{
    WizardReviewSummary summary;
    for (const WizardStufeStatus &stufe : stufen) {
        if (stufe.isRejected())
            ++summary.rejectedCount;
        if (stufe.isFullyApproved())
            ++summary.validatedCount;
    }
    if (summary.rejectedCount > 0)
        summary.state = State::correctionNeeded;
    else if (isActive)
        summary.state = State::activated;
    return summary;
}

double WizardReviewSummary::progress() const
{
    // Six approved stages give 0.75; the clamp holds the bar at 1 should duplicate records push
    // the count above eight.
    return std::clamp(double(validatedCount) / stageCount, 0.0, 1.0);
}

QList<WizardStufeStatus> WizardReviewSummary::rows(const QList<WizardStufeStatus> &stufen)
{
    QHash<int, WizardStufeStatus> byNumber;
    for (const WizardStufeStatus &stufe : stufen)
        byNumber.insert(stufe.stufe, stufe);
    QList<WizardStufeStatus> result;
    for (int number = 1; number <= stageCount; ++number) {
        // A missing number yields a default record whose stage number is not yet right, so it is
        // set afterwards.
        WizardStufeStatus row = byNumber.value(number);
        row.stufe = number;
        result.append(row);
    }
    return result;
}
