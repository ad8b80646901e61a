#pragma once

#include <QImage>
#include <QPointer>

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <mutex>

class MediaStreamTrack;

// Hands the pictures of an appsink (streaming thread) to a track on the GUI thread, newest
// first: a picture that arrives before the GUI thread took the previous one replaces it.
class GstFrameRelay : public std::enable_shared_from_this<GstFrameRelay>
{
public:
    // Pictures go to the track's frameArrived signal while it lives.
    static std::shared_ptr<GstFrameRelay> create(MediaStreamTrack *track);
    // Feeds the relay from an appsink that delivers RGBx pictures.
    static void attach(const std::shared_ptr<GstFrameRelay> &relay, GstElement *appsink);
    // Where pictures go from now on (GUI thread).
    void setTarget(MediaStreamTrack *track) { m_target = track; }
    // No picture goes anywhere afterwards (GUI thread).
    void detach() { m_target.clear(); }
    // A new picture, from any thread.
    void push(QImage frame);

private:
    std::mutex m_mutex;
    QImage m_latest;
    bool m_posted = false;
    QPointer<MediaStreamTrack> m_target; // read and written on the GUI thread only
};

// Calls the function once, on the GUI thread, when the first buffer passes the pad.
void gstOnFirstBuffer(GstPad *pad, std::function<void()> function);
