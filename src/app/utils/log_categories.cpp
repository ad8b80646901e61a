#include "utils/log_categories.h"

Q_LOGGING_CATEGORY(lcApp, "kalvoro.app")
Q_LOGGING_CATEGORY(lcKit, "kalvoro.kit")
Q_LOGGING_CATEGORY(lcSignin, "kalvoro.signin")
Q_LOGGING_CATEGORY(lcPlatform, "kalvoro.platform")
