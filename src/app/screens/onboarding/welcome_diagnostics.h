#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

// The diagnostics steps the welcome page's start runs first: the one-time consent question and
// the record of the screen shown. The real one is ConsentWelcomeDiagnostics (the consent dialog
// and DiagnosticService); tests and the gallery put a stand-in in place.
class WelcomeDiagnostics
{
public:
    virtual ~WelcomeDiagnostics() = default;

    // Asks for consent on the first start and completes once it was answered.
    virtual QCoro::Task<> askConsent(QWidget *context) = 0;
    // Records the screen shown ("welcome").
    virtual void recordScreen(const QString &screen) = 0;

    // The stand-in put in place (Swappable), else ConsentWelcomeDiagnostics.
    static WelcomeDiagnostics &instance();
};
