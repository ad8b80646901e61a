#pragma once

#include <QString>

#include <exception>

// The text of a caught exception, for logs ("unknown error" for non-standard throws).
QString exceptionText(std::exception_ptr error);
