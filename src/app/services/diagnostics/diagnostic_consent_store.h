#pragma once

#include "services/net/service_answer.h"

#include <QCoroTask>

// The member's answer to the diagnostics question, kept in the preferences. Each call answers;
// a preferences store that is missing or cannot be read or written is the answer's failure.
class DiagnosticConsentStore
{
public:
    // True unless the question was answered ("diagnostic_asked" stored as true).
    static QCoro::Task<ServiceAnswer<bool>> shouldAsk();
    // The stored consent ("diagnostic_enabled"), false when absent.
    static QCoro::Task<ServiceAnswer<bool>> isEnabled();
    // Stores the answer: the question as asked, then the consent.
    static QCoro::Task<ServiceAnswer<void>> store(bool enabled);
};
