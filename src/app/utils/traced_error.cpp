#include "utils/traced_error.h"

TracedError::TracedError()
    : m_trace(StackTrace::capture(1))
{}
