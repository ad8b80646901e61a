#include "services/wizard/wizard_stufe_status.h"

#include <algorithm>

int WizardStufeStatus::approvalCount() const
{
    return int(std::count_if(approvals.begin(), approvals.end(),
                             [](const WizardStufeApproval &a) { return a.isApproval(); }));
}

bool WizardStufeStatus::isRejected() const
{
    return status == QLatin1String("abgelehnt")
           || std::any_of(approvals.begin(), approvals.end(),
                          [](const WizardStufeApproval &a) { return a.isRejection(); });
}
