#include "widgets/records/image_viewer_body.h"

#include "widgets/kit/material_icons.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kImageZoomStep = 1.25;

} // namespace

ImageViewerBody::ImageViewerBody(const QString &file, QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    QImageReader reader(file);
    // The content decides: a text saved as "bild.png" is no picture.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (!image.isNull()) {
        m_image = QPixmap::fromImage(image);
        setCursor(Qt::OpenHandCursor);
        return;
    }
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto *icon = new QLabel(this);
    icon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("broken_image"), QColor(255, 255, 255, 138), 64, 2.0));
    icon->setFixedSize(64, 64);
    icon->setScaledContents(true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *text = new QLabel(QStringLiteral("Bild konnte nicht geladen werden"), this);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 179));
    text->setPalette(palette);
    column->addWidget(text);
    column->addStretch();
}

qreal ImageViewerBody::fittedScale() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    const QSizeF size = m_image.deviceIndependentSize();
    // Large pictures shrink to fit; small ones keep their size.
    return std::min({1.0, width() / size.width(), height() / size.height()});
}

QRectF ImageViewerBody::imageRect() const
{
    if (m_image.isNull())
        return QRectF();
    const QSizeF size = m_image.deviceIndependentSize() * (fittedScale() * m_zoom);
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_offset;
    return QRectF(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(),
                  size.height());
}

void ImageViewerBody::zoomBy(qreal factor, QPointF around)
{
    if (m_image.isNull())
        return;
    const qreal zoom = std::clamp(m_zoom * factor, minimumZoom, maximumZoom);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF point = around.x() < 0 ? centre : around;
    // The point under the pointer stays where it is.
    const QPointF fromCentre = point - centre;
    m_offset = fromCentre - (fromCentre - m_offset) * (zoom / m_zoom);
    m_zoom = zoom;
    keepInView();
    update();
}

void ImageViewerBody::fit()
{
    m_zoom = 1.0;
    m_offset = QPointF();
    update();
}

void ImageViewerBody::keepInView()
{
    const QRectF placed = imageRect();
    // Along each axis: a picture smaller than the body stays centred; a larger one may move
    // until its edge meets the body's edge.
    const qreal spareX = std::max(0.0, (placed.width() - width()) / 2.0);
    const qreal spareY = std::max(0.0, (placed.height() - height()) / 2.0);
    m_offset.setX(std::clamp(m_offset.x(), -spareX, spareX));
    m_offset.setY(std::clamp(m_offset.y(), -spareY, spareY));
}

void ImageViewerBody::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(imageRect(), m_image, QRectF(m_image.rect()));
}

void ImageViewerBody::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (m_image.isNull() || steps == 0) {
        event->ignore();
        return;
    }
    // One step per notch; a touchpad's smaller deltas zoom in finer steps.
    zoomBy(std::pow(kImageZoomStep, steps / 120.0), event->position());
    event->accept();
}

void ImageViewerBody::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_image.isNull()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void ImageViewerBody::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_offset += event->position() - m_dragFrom;
    m_dragFrom = event->position();
    keepInView();
    update();
}

void ImageViewerBody::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
    }
}

void ImageViewerBody::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomBy(kImageZoomStep);
        return;
    case Qt::Key_Minus:
        zoomBy(1.0 / kImageZoomStep);
        return;
    case Qt::Key_0:
        fit();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ImageViewerBody::resizeEvent(QResizeEvent *)
{
    keepInView();
}
