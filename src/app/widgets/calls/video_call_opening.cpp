#include "widgets/calls/video_call_opening.h"

#include "services/core/logger_service.h"
#include "utils/swappable.h"
#include "widgets/kit/navigator.h"

bool VideoCallOpening::open(QWidget *context, const QString &peerName)
{
    VideoCallOpening *opening = Swappable::find<VideoCallOpening>();
    if (!opening || !context || !Navigator::of(context)) {
        LoggerService::instance().warning(QStringLiteral("No video call page to open"),
                                          QStringLiteral("CALL"));
        return false;
    }
    opening->openVideoCall(context, peerName);
    return true;
}
