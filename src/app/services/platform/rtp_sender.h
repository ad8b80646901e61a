#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class MediaStreamTrack;

// The send settings of one encoding of a sender.
struct RtpEncodingParameters
{
    bool active = true;
    std::optional<int> maxBitrate;      // bit/s
    std::optional<double> maxFramerate; // pictures per second (video only)
    std::optional<int> numTemporalLayers;
    std::optional<double> scaleResolutionDownBy;
    QString priority;
};

struct RtpParameters
{
    QList<RtpEncodingParameters> encodings;
};

// What a peer connection sends of one local track.
class RtpSender
{
public:
    virtual ~RtpSender() = default;

    // The track it sends, or nullptr.
    virtual std::shared_ptr<MediaStreamTrack> track() const = 0;
    virtual RtpParameters parameters() const = 0;
    // Applies the settings to the encoder; fails when they cannot be applied.
    virtual QCoro::Task<> setParameters(RtpParameters parameters) = 0;
};
