#pragma once

#include "services/core/log_level.h"

#include <QString>

// The call engine's log lines, shared by the files of VoiceCallService: under "CALL".
void callLog(const QString &message, LogLevel level = LogLevel::info);
QString flagText(bool flag);
