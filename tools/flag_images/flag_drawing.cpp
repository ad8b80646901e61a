#include "flag_drawing.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>

namespace FlagDrawing {

QImage draw(const QString &asset, QSize box, qreal devicePixelRatio)
{
    QImage image(box * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(asset);
    if (!renderer.isValid())
        return image;
    const QSizeF natural =
        renderer.defaultSize().isEmpty() ? QSizeF(box) : QSizeF(renderer.defaultSize());
    const qreal factor = std::max(box.width() / natural.width(), box.height() / natural.height());
    const QSizeF drawn = natural * factor;
    const QRectF target((box.width() - drawn.width()) / 2.0, (box.height() - drawn.height()) / 2.0,
                        drawn.width(), drawn.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box)), 4, 4);
    painter.setClipPath(clip);
    renderer.render(&painter, target);
    return image;
}

} // namespace FlagDrawing
