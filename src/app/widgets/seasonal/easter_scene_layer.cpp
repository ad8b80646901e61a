#include "widgets/seasonal/easter_scene_layer.h"

#include "widgets/seasonal/easter_background_painter.h"

#include <QPainter>

EasterSceneLayer::EasterSceneLayer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

bool EasterSceneLayer::dark() const
{
    return palette().color(QPalette::Window).lightness() < 128;
}

void EasterSceneLayer::setClearOf(QWidget *widget)
{
    m_clearOf = widget;
    update();
}

QImage EasterSceneLayer::render(const QSize &size, bool dark)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EasterBackgroundPainter(dark).paint(painter, QSizeF(size));
    return image;
}

void EasterSceneLayer::paintEvent(QPaintEvent *)
{
    const bool isDark = dark();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_cache.size() != pixels || m_cacheDark != isDark) {
        QPixmap pixmap(pixels);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter scene(&pixmap);
        EasterBackgroundPainter(isDark).paint(scene, QSizeF(size()));
        scene.end();
        m_cache = pixmap;
        m_cacheDark = isDark;
    }
    QPainter painter(this);
    if (m_clearOf && m_clearOf->isVisible() && parentWidget()
        && parentWidget()->isAncestorOf(m_clearOf)) {
        const QRect clear(m_clearOf->mapTo(parentWidget(), QPoint(0, 0)) - pos(),
                          m_clearOf->size());
        painter.setClipRegion(QRegion(rect()) - clear);
    }
    painter.drawPixmap(0, 0, m_cache);
}
