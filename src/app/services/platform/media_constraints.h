#pragma once

#include "services/platform/call_engine_overrides.h"

#include <QString>

#include <optional>

// What a capture request asks of the microphone: the three voice filters.
struct AudioConstraints
{
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGainControl = true;
};

// What a capture request asks of the camera: the facing side and the ideal picture.
struct VideoConstraints
{
    QString facingMode = QStringLiteral("user");
    int idealWidth = 1920;
    int idealHeight = 1080;
    int idealFrameRate = 60;
};

// A capture request: the microphone and/or the camera. A kind left out is not captured.
struct MediaConstraints
{
    std::optional<AudioConstraints> audio;
    std::optional<VideoConstraints> video;
    CallEngineOverrides development;
};
