#pragma once

#include <QImage>
#include <QMetaObject>
#include <QWidget>

#include <memory>

class MediaStream;

// Draws the pictures of a call's video stream, scaled to cover the widget (cut at the edges
// rather than letterboxed), optionally mirrored like a looking glass for the member's own
// camera. It follows the stream's first video track; a stream without one draws nothing.
class VideoRenderer : public QWidget
{
    Q_OBJECT
public:
    explicit VideoRenderer(QWidget *parent = nullptr);
    ~VideoRenderer() override;

    // Attaches a stream (or none); the previous one is let go.
    void setSource(std::shared_ptr<MediaStream> stream);
    std::shared_ptr<MediaStream> source() const { return m_source; }
    // A source stream with at least one video track.
    bool hasVideo() const;

    void setMirrored(bool mirrored);
    bool isMirrored() const { return m_mirrored; }

    // The newest picture; null until one arrived.
    QImage frame() const { return m_frame; }
    // Shows a picture as if the track had delivered it (gallery).
    void showFrame(const QImage &frame);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<MediaStream> m_source;
    QMetaObject::Connection m_frames;
    QImage m_frame;
    bool m_mirrored = false;
};
