#pragma once

#include "services/net/network_error_category.h"

#include <exception>

// Sorts failures for the circuit breaker: systemic ones (an intercepted TLS connection, a failed
// name lookup) open it at once, transient ones (time-outs, refused or broken connections) count
// towards its threshold, everything else is ignored. The error's kind is tested first, then
// words in its lower-cased text form, so failures that arrive wrapped in another error type
// are still recognised. Depends on the error alone.
class NetworkErrorClassifier
{
public:
    static bool isSystemic(std::exception_ptr error);
    static bool isTransient(std::exception_ptr error);
    static NetworkErrorCategory categorize(std::exception_ptr error);
};
