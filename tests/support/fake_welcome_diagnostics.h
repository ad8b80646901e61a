#pragma once

#include "screens/onboarding/welcome_diagnostics.h"

#include <QObject>
#include <QStringList>

#include <chrono>

// Stands in for the welcome page's diagnostics steps (WelcomeDiagnostics) while it lives: the
// consent question is answered after `consentTakes` without a dialog, and the screens are
// recorded here instead of in DiagnosticService.
class FakeWelcomeDiagnostics : public QObject, public WelcomeDiagnostics
{
    Q_OBJECT
public:
    FakeWelcomeDiagnostics();
    ~FakeWelcomeDiagnostics() override;

    QCoro::Task<> askConsent(QWidget *context) override;
    void recordScreen(const QString &screen) override;

    std::chrono::milliseconds consentTakes{0};
    int consentsAsked = 0;
    QStringList screens;

Q_SIGNALS:
    void consentAsked(QWidget *context);
    void screenRecorded(const QString &screen);
};
