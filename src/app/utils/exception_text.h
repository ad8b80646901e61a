#pragma once

#include "utils/exported.h"

#include <QString>

#include <exception>

// The text of a caught exception, for logs ("unknown error" for non-standard throws).
KALVORO_EXPORT QString exceptionText(std::exception_ptr error);
