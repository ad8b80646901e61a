#pragma once

#include "utils/exported.h"
#include "utils/stack_trace.h"

// A base of the app's own exceptions: keeps the stack where the exception was made, so a log
// can say where a failure came from after it has travelled through coroutines and event-loop
// turns to the place that reports it.
class KALVORO_EXPORT TracedError
{
public:
    [[gnu::noinline]] TracedError();

    const StackTrace &stackTrace() const { return m_trace; }

private:
    StackTrace m_trace;
};
