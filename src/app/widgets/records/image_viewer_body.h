#pragma once

#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>

class QLabel;

// The file viewer's body for an image: the picture read from the file by its content (not
// its name), turned as its camera said, centred and fitted into the page. The wheel, "+" and
// "−" zoom from a quarter to eight times the fitted size, around the pointer; dragging pans;
// "0" fits again. A file that is no readable image shows a broken-image sign and "Bild konnte
// nicht geladen werden".
class ImageViewerBody : public QWidget
{
    Q_OBJECT
public:
    explicit ImageViewerBody(const QString &file, QWidget *parent = nullptr);

    bool isBroken() const { return m_image.isNull(); }
    QSize imageSize() const { return m_image.size(); }
    // Relative to the fitted size.
    qreal zoom() const { return m_zoom; }
    // Where the image lies in the body now.
    QRectF imageRect() const;

    static constexpr qreal minimumZoom = 0.25;
    static constexpr qreal maximumZoom = 8.0;
    // Zooms around a point of the body (its centre when none is given).
    void zoomBy(qreal factor, QPointF around = QPointF(-1, -1));
    void fit();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal fittedScale() const;
    void keepInView();

    QPixmap m_image;
    qreal m_zoom = 1.0;
    // The image centre's distance from the body's centre, in body pixels.
    QPointF m_offset;
    bool m_dragging = false;
    QPointF m_dragFrom;
};
