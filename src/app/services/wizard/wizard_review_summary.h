#pragma once

#include "services/wizard/wizard_stufe_status.h"

#include <QList>

// What the status page makes of the board's review: how many stages need a correction, how
// many two board members approved, and which state the status card is in. A rejection outranks
// an active account, so an applicant never misses a stage to correct.
struct WizardReviewSummary
{
    enum class State {
        correctionNeeded,
        activated,
        inReview,
    };

    static constexpr int stageCount = 8;

    int rejectedCount = 0;
    int validatedCount = 0;
    State state = State::inReview;

    static WizardReviewSummary of(const QList<WizardStufeStatus> &stufen, bool isActive);

    // The filled share of the progress bar, 0 to 1.
    double progress() const;
    // Every stage validated: the count pill shows its tick (not at 7 of 8).
    bool complete() const { return validatedCount >= stageCount; }

    // The eight rows of the review sheet, stages 1 to 8 in order. Of two records with one
    // stage number the later wins; a stage without a record reads as "offen" with no times
    // and no approvals.
    static QList<WizardStufeStatus> rows(const QList<WizardStufeStatus> &stufen);
};
