#pragma once

#include "utils/exported.h"

#include <QLoggingCategory>

// Developer diagnostics, one category per area: what a developer needs to see when something
// on the machine is missing or misbehaves (a font, a plug-in, an event handler that threw).
// They go to standard error through Qt's message handler and can be filtered with
// QT_LOGGING_RULES (for example "kalvoro.kit.warning=false"). Console traces of the services
// go through Console::line instead; member-visible events through LoggerService.
Q_DECLARE_LOGGING_CATEGORY(lcApp)    // "kalvoro.app": start-up, event loop
Q_DECLARE_LOGGING_CATEGORY(lcKit)    // "kalvoro.kit": theme, fonts, icons
Q_DECLARE_LOGGING_CATEGORY(lcSignin) // "kalvoro.signin"
// "kalvoro.platform": the host's Linux facilities (Q_DECLARE_LOGGING_CATEGORY, exported)
KALVORO_EXPORT const QLoggingCategory &lcPlatform();
