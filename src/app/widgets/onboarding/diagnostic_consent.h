#pragma once

#include <QCoroTask>

class QWidget;

// The consent check the welcome page awaits first thing: asks once per installation (the consent
// dialog) and afterwards starts the anonymous diagnostics whenever consent is stored. `context` is
// the calling page; when it is no longer shown, nothing opens. Never fails: a preferences store
// that cannot be read leaves everything as it is until the next time.
QCoro::Task<> checkAndShowDiagnosticConsent(QWidget *context);
