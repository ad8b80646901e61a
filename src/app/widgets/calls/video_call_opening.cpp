#include "widgets/calls/video_call_opening.h"

#include "services/core/logger_service.h"
#include "widgets/kit/navigator.h"

namespace {
VideoCallOpening::Opener &videoCallOpener()
{
    static VideoCallOpening::Opener opener;
    return opener;
}
} // namespace

bool VideoCallOpening::open(QWidget *context, const QString &peerName)
{
    const Opener &opener = videoCallOpener();
    if (!opener || !context || !Navigator::of(context)) {
        LoggerService::instance().warning(QStringLiteral("No video call page to open"),
                                          QStringLiteral("CALL"));
        return false;
    }
    opener(context, peerName);
    return true;
}

void VideoCallOpening::setOpener(Opener opener)
{
    videoCallOpener() = std::move(opener);
}
