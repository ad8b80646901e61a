#pragma once

#include <QString>

// Why the last outgoing call could not start; the live chat picks its message by it.
enum class CallStartFailure { unknown, turnUnavailable, micPermissionDenied, micNotFound };

// "unknown", "turnUnavailable", ... (the value's own name).
QString callStartFailureName(CallStartFailure failure);

// The failure a capture error stands for, read from the error's text: a refusal, a missing or
// unusable device, or anything else.
CallStartFailure classifyMediaError(const QString &errorText);
