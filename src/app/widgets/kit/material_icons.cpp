#include "widgets/kit/material_icons.h"

#include "utils/log_categories.h"
#include "widgets/kit/app_style.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmapCache>
#include <QToolButton>

namespace {
constexpr const char *kMaterialIconFontFile =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Turns a back arrow round whenever its button's layout direction changes.
class MaterialBackArrow : public QObject
{
public:
    MaterialBackArrow(QToolButton *button, QColor color, int size)
        : QObject(button)
        , m_color(std::move(color))
        , m_size(size)
    {
        button->installEventFilter(this);
        refresh(button);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            refresh(static_cast<QToolButton *>(watched));
        return false;
    }

private:
    void refresh(QToolButton *button) const
    {
        button->setIcon(MaterialIcons::icon(QStringLiteral("arrow_back"), m_color, m_size,
                                            button->layoutDirection() == Qt::RightToLeft));
    }

    QColor m_color;
    int m_size;
};
} // namespace

void MaterialIcons::ensureLoaded()
{
    if (available())
        return;
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(kMaterialIconFontFile)) < 0)
        qCWarning(lcKit, "Material Icons font missing (Debian package "
                         "fonts-material-design-icons-iconfont)");
}

bool MaterialIcons::available()
{
    return Theme::isFamilyInstalled(QString::fromLatin1(family));
}

QFont MaterialIcons::font(int pixelSize)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

void MaterialIcons::paint(QPainter &painter, const QRectF &rect, const QString &name,
                          const QColor &color, bool mirrored)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(static_cast<int>(qMin(rect.width(), rect.height()))));
    painter.setPen(color);
    QRectF target = rect;
    if (mirrored) {
        painter.translate(rect.center());
        painter.scale(-1, 1);
        painter.translate(-rect.center());
    }
    // The glyph is one ligature; a text layout direction must not reorder its letters.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(target, Qt::AlignCenter, name);
    painter.restore();
}

QPixmap MaterialIcons::pixmap(const QString &name, const QColor &color, int size,
                              qreal devicePixelRatio, bool mirrored)
{
    // Pages set the same few icons again on every state change; drawing one shapes its
    // ligature, so each look is drawn once and shared.
    const QString key = QStringLiteral("material-icon:%1:%2:%3:%4:%5")
                            .arg(name, color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio)
                            .arg(mirrored ? 1 : 0);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = QPixmap(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(painter, QRectF(0, 0, size, size), name, color, mirrored);
    painter.end();
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon MaterialIcons::icon(const QString &name, const QColor &color, int size, bool mirrored)
{
    QIcon result;
    result.addPixmap(pixmap(name, color, size, 1.0, mirrored));
    result.addPixmap(pixmap(name, color, size, 2.0, mirrored));
    QColor faded = color;
    faded.setAlphaF(0.38f);
    result.addPixmap(pixmap(name, faded, size, 1.0, mirrored), QIcon::Disabled);
    result.addPixmap(pixmap(name, faded, size, 2.0, mirrored), QIcon::Disabled);
    return result;
}

QToolButton *MaterialIcons::toolButton(const QString &name, const QString &tooltip,
                                       const QColor &color, QWidget *parent, int size)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setProperty(AppStyle::iconButtonProperty, true);
    button->setAttribute(Qt::WA_Hover);
    button->setIcon(icon(name, color, size));
    button->setIconSize(QSize(size, size));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    setToolTip(button, tooltip);
    return button;
}

QToolButton *MaterialIcons::backButton(const QColor &color, QWidget *parent, int size)
{
    QToolButton *button = toolButton(QStringLiteral("arrow_back"), QString(), color, parent, size);
    new MaterialBackArrow(button, color, size);
    return button;
}

void MaterialIcons::setToolTip(QWidget *button, const QString &tooltip)
{
    PlainText::setToolTip(button, tooltip);
    button->setAccessibleName(tooltip);
}
