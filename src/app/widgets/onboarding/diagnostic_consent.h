#pragma once

#include <QCoroTask>

class QWidget;

// The consent check the welcome page awaits first thing: asks once per installation (the consent
// dialog) and afterwards starts the anonymous diagnostics whenever consent is stored. `context` is
// the calling page; when it is no longer shown, nothing opens. Never fails: a preferences store
// that cannot be read leaves everything as it is until the next time.
QCoro::Task<> checkAndShowDiagnosticConsent(QWidget *context);

// True unless the question was answered ("diagnostic_asked" stored as true). Throws
// PreferencesError when the store cannot be read.
QCoro::Task<bool> shouldShowDiagnosticConsent();

// The stored consent ("diagnostic_enabled"), false when absent. Throws PreferencesError when the
// store cannot be read.
QCoro::Task<bool> isDiagnosticEnabled();
