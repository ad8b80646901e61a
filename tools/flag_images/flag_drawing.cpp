#include "flag_drawing.h"

#include "widgets/onboarding/language_card.h"

#include <QPainter>
#include <QSvgRenderer>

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
    const QRectF target = LanguageCard::flagCover(natural, box);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(LanguageCard::flagClip(box));
    renderer.render(&painter, target);
    return image;
}

} // namespace FlagDrawing
