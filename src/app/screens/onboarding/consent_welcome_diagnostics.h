#pragma once

#include "screens/onboarding/welcome_diagnostics.h"

// The welcome page's diagnostics steps: the consent dialog (checkAndShowDiagnosticConsent) and
// DiagnosticService's screen record. The gallery derives from it to hold the question open.
class ConsentWelcomeDiagnostics : public WelcomeDiagnostics
{
public:
    QCoro::Task<> askConsent(QWidget *context) override;
    void recordScreen(const QString &screen) override;
};
