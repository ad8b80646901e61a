#include "widgets/calls/video_renderer.h"

#include "services/platform/media_stream.h"
#include "services/platform/media_stream_track.h"

#include <QPainter>

VideoRenderer::VideoRenderer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

VideoRenderer::~VideoRenderer()
{
    QObject::disconnect(m_frames);
}

void VideoRenderer::setSource(std::shared_ptr<MediaStream> stream)
{
    QObject::disconnect(m_frames);
    m_source = std::move(stream);
    m_frame = QImage();
    if (m_source) {
        const auto tracks = m_source->videoTracks();
        if (!tracks.isEmpty()) {
            m_frames = connect(tracks.first().get(), &MediaStreamTrack::frameArrived, this,
                               &VideoRenderer::showFrame);
        }
    }
    update();
}

bool VideoRenderer::hasVideo() const
{
    return m_source && !m_source->videoTracks().isEmpty();
}

void VideoRenderer::setMirrored(bool mirrored)
{
    m_mirrored = mirrored;
    update();
}

void VideoRenderer::showFrame(const QImage &frame)
{
    m_frame = frame;
    update();
}

void VideoRenderer::paintEvent(QPaintEvent *)
{
    if (m_frame.isNull() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Cover: the picture fills the widget and what sticks out is cut off.
    const QSizeF scaled = QSizeF(m_frame.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                        scaled.width(), scaled.height());
    if (m_mirrored) {
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    painter.drawImage(target, m_frame);
}
