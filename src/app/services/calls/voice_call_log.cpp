/*
 * Hands call messages to the shared logger under one tag and spells out flags.
 */
#include "services/calls/voice_call_log.h"

#include "services/core/logger_service.h"

void callLog(const QString &message, LogLevel level)
{
    LoggerService::instance().log(message, level, QStringLiteral("CALL"));
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}
