#include "utils/traced_error.h"

TracedError::TracedError()
    : m_trace(StackTrace::captureFrom(__builtin_return_address(0)))
{}
