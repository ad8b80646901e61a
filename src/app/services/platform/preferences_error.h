#pragma once

#include "utils/traced_error.h"

#include <QString>

#include <stdexcept>

// The preferences store could not be read or written.
class PreferencesError : public std::runtime_error, public TracedError
{
public:
    explicit PreferencesError(const QString &text)
        : std::runtime_error(text.toStdString())
    {}
};
