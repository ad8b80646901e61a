#include "widgets/kit/app_style.h"

#include "utils/bidi_text.h"
#include "widgets/kit/theme.h"

#include <QCache>
#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

int appStyleRole(const QWidget *widget)
{
    if (!widget)
        return -1;
    const QVariant role = widget->property(AppStyle::buttonRoleProperty);
    return role.isValid() ? role.toInt() : -1;
}

bool appStyleIsIconButton(const QWidget *widget)
{
    return widget && widget->property(AppStyle::iconButtonProperty).toBool();
}

bool appStyleIsSlimBar(const QWidget *widget)
{
    return widget && widget->property(AppStyle::slimScrollBarProperty).toBool();
}

// The slim bar: 8 px wide, its handle 2 px in from every side and at least 24 px long.
constexpr int slimBarWidth = 8;
constexpr int slimBarMargin = 2;
constexpr int slimBarHandleMin = 24;

// A part of a slim vertical bar: no arrows, the handle sized by the page's share of the range.
QRect appStyleSlimBarPart(const QStyleOptionSlider &bar, QStyle::SubControl part)
{
    const QRect groove =
        bar.rect.adjusted(slimBarMargin, slimBarMargin, -slimBarMargin, -slimBarMargin);
    const int range = bar.maximum - bar.minimum;
    const int length = groove.height();
    int handle = length;
    if (range > 0) {
        const qint64 share = qint64(length) * bar.pageStep / (qint64(range) + bar.pageStep);
        handle = std::clamp(int(share), std::min(slimBarHandleMin, length), length);
    }
    const int offset = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                       length - handle, bar.upsideDown);
    const QRect slider(groove.left(), groove.top() + offset, groove.width(), handle);
    switch (part) {
    case QStyle::SC_ScrollBarSlider:
        return slider;
    case QStyle::SC_ScrollBarGroove:
        return groove;
    case QStyle::SC_ScrollBarSubPage:
        return QRect(groove.left(), groove.top(), groove.width(), offset);
    case QStyle::SC_ScrollBarAddPage:
        return QRect(groove.left(), slider.bottom() + 1, groove.width(),
                     groove.bottom() - slider.bottom());
    default:
        return {};
    }
}

QColor appStyleAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

struct AppStyleButtonColors
{
    QColor background;
    QColor foreground;
    QColor border;
};

AppStyleButtonColors appStyleColors(Theme::ButtonRole role, bool enabled)
{
    const ColorScheme &s = Theme::scheme();
    if (!enabled) {
        const bool filled = role == Theme::ButtonRole::Filled || role == Theme::ButtonRole::Tonal;
        return {filled ? appStyleAlpha(s.onSurface, 0.12) : QColor(Qt::transparent),
                appStyleAlpha(s.onSurface, 0.38),
                role == Theme::ButtonRole::Outlined ? appStyleAlpha(s.onSurface, 0.12)
                                                    : QColor(Qt::transparent)};
    }
    switch (role) {
    case Theme::ButtonRole::Filled:
        return {QColor::fromRgb(Theme::accentBlue), Qt::white, Qt::transparent};
    case Theme::ButtonRole::Tonal:
        return {s.secondaryContainer, s.onSecondaryContainer, Qt::transparent};
    case Theme::ButtonRole::Outlined:
        return {Qt::transparent, s.primary, s.outline};
    case Theme::ButtonRole::Text:
        break;
    }
    return {Qt::transparent, s.primary, Qt::transparent};
}

// Qt's raster engine hands every fill of about a hundred spans or more (a scroll bar's groove
// gradient, its tall edge lines, a long slider) to worker threads and waits for them; on a busy
// machine that wait costs far more than the fill. A layer drawn over the same pixels as before
// ends in the same pixels, so the result is kept, keyed by the layer's look and the pixels
// under it, and copied back while both stay the same. Only where the painter draws straight
// onto an image (the raster window surface) at whole-pixel offsets and the whole rectangle is
// being painted; anywhere else the layer is drawn as usual.
void appStyleKeptLayer(QPainter *painter, const QRect &rect, const QString &look,
                       const std::function<void(QPainter *)> &draw)
{
    static QCache<QString, QImage> kept(1024); // KiB
    QPaintEngine *engine = painter->paintEngine();
    QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    const QTransform transform = painter->deviceTransform();
    const QPoint offset(int(transform.dx()), int(transform.dy()));
    auto *target =
        device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
    const QRect area = rect.translated(offset);
    const bool keepable =
        target && transform.type() <= QTransform::TxTranslate && transform.dx() == offset.x()
        && transform.dy() == offset.y() && target->depth() == 32 && target->rect().contains(area)
        && !area.isEmpty() && painter->compositionMode() == QPainter::CompositionMode_SourceOver
        && painter->opacity() == 1.0 && !painter->hasClipping()
        && (engine->systemClip().isEmpty() || (QRegion(area) - engine->systemClip()).isEmpty());
    if (!keepable) {
        draw(painter);
        return;
    }
    QImage layer = target->copy(area);
    const QString key = QStringLiteral("%1:%2:%3")
                            .arg(look)
                            .arg(int(layer.format()))
                            .arg(qHashBits(layer.constBits(), size_t(layer.sizeInBytes())));
    if (const QImage *found = kept.object(key)) {
        layer = *found;
    } else {
        QPainter layerPainter(&layer);
        layerPainter.translate(-rect.topLeft());
        draw(&layerPainter);
        layerPainter.end();
        kept.insert(key, new QImage(layer), std::max<qsizetype>(1, layer.sizeInBytes() / 1024));
    }
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(rect.topLeft(), layer);
    painter->restore();
}

QString appStyleLook(const QStyleOptionSlider &bar, QStyle::SubControls parts, bool position)
{
    QString look = QStringLiteral("scrollbar:%1:%2x%3:%4:%5:%6:%7:%8:%9")
                       .arg(int(parts))
                       .arg(bar.rect.width())
                       .arg(bar.rect.height())
                       .arg(int(bar.state))
                       .arg(int(bar.activeSubControls))
                       .arg(int(bar.orientation))
                       .arg(int(bar.direction))
                       .arg(bar.palette.cacheKey())
                       .arg(bar.rect.x());
    if (position) {
        look += QStringLiteral(":%1:%2:%3:%4:%5")
                    .arg(bar.minimum)
                    .arg(bar.maximum)
                    .arg(bar.sliderPosition)
                    .arg(bar.pageStep)
                    .arg(int(bar.upsideDown));
    }
    return look;
}

} // namespace

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    const int role = appStyleRole(widget);
    if (role >= 0 && (element == CE_PushButtonBevel || element == CE_PushButtonLabel)) {
        const bool enabled = option->state & State_Enabled;
        const AppStyleButtonColors colors = appStyleColors(Theme::ButtonRole(role), enabled);
        if (element == CE_PushButtonBevel) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
            const qreal radius = box.height() / 2.0;
            painter->setPen(colors.border.alpha() ? QPen(colors.border, 1.0) : Qt::NoPen);
            painter->setBrush(colors.background);
            painter->drawRoundedRect(box, radius, radius);
            // State layers: 8 % of the content colour on hover, 12 % when pressed or focused.
            qreal layer = 0.0;
            if (enabled && (option->state & State_Sunken))
                layer = 0.12;
            else if (enabled && (option->state & State_HasFocus))
                layer = 0.12;
            else if (enabled && (option->state & State_MouseOver))
                layer = 0.08;
            if (layer > 0.0) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(appStyleAlpha(colors.foreground, layer));
                painter->drawRoundedRect(box, radius, radius);
            }
            painter->restore();
            return;
        }
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            // Icon and text as one centred group, the icon on the start side. (Fusion puts
            // them apart in right-to-left layouts when the button is wider than its content.)
            const QRect r = button->rect;
            const bool hasIcon = !button->icon.isNull();
            const QSize iconSize = hasIcon ? button->iconSize : QSize(0, 0);
            const int gap = hasIcon && !button->text.isEmpty() ? 8 : 0;
            const QFontMetrics metrics(widget ? widget->font() : painter->font());
            const int room = std::max(0, r.width() - 2 * 12 - iconSize.width() - gap);
            QString text = button->text;
            text.remove(QLatin1Char('&'));
            text = metrics.elidedText(text, Qt::ElideRight, room);
            const int textWidth = metrics.horizontalAdvance(text);
            const int total = iconSize.width() + gap + textWidth;
            const int left = r.left() + (r.width() - total) / 2;
            const QRect iconRect(left, r.center().y() - iconSize.height() / 2 + 1, iconSize.width(),
                                 iconSize.height());
            const QRect textRect(left + iconSize.width() + gap, r.top(), textWidth + 1, r.height());
            painter->save();
            if (hasIcon) {
                const QPixmap pixmap =
                    button->icon.pixmap(iconSize, painter->device()->devicePixelRatioF(),
                                        enabled ? QIcon::Normal : QIcon::Disabled);
                painter->drawPixmap(visualRect(button->direction, r, iconRect), pixmap);
            }
            painter->setPen(colors.foreground);
            painter->drawText(visualRect(button->direction, r, textRect),
                              Qt::AlignCenter | Qt::TextSingleLine, text);
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                  QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (appStyleIsSlimBar(widget) && bar->orientation == Qt::Vertical) {
        // Only the handle: the bar lies on the page's own background.
        if (bar->subControls & SC_ScrollBarSlider && bar->maximum > bar->minimum) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(255, 255, 255, 90));
            painter->drawRoundedRect(appStyleSlimBarPart(*bar, SC_ScrollBarSlider), 2, 2);
            painter->restore();
        }
        return;
    }
    // Fusion draws the groove, then the slider, then the arrow buttons. The groove does not
    // move while scrolling and is kept on its own; the slider is kept at its place; the small
    // buttons are drawn as usual, last, as before.
    QStyleOptionSlider part = *bar;
    const SubControls groove =
        bar->subControls & ~(SC_ScrollBarSlider | SC_ScrollBarSubLine | SC_ScrollBarAddLine);
    if (groove) {
        part.subControls = groove;
        appStyleKeptLayer(painter, bar->rect, appStyleLook(*bar, groove, false),
                          [&](QPainter *layer) {
                              QProxyStyle::drawComplexControl(control, &part, layer, widget);
                          });
    }
    if (bar->subControls & SC_ScrollBarSlider) {
        part.subControls = SC_ScrollBarSlider;
        const QRect slider =
            proxy()->subControlRect(control, bar, SC_ScrollBarSlider, widget).adjusted(-2, -2, 2, 2)
            & bar->rect;
        appStyleKeptLayer(painter, slider, appStyleLook(*bar, SC_ScrollBarSlider, true),
                          [&](QPainter *layer) {
                              QProxyStyle::drawComplexControl(control, &part, layer, widget);
                          });
    }
    if (const SubControls buttons =
            bar->subControls & (SC_ScrollBarSubLine | SC_ScrollBarAddLine)) {
        part.subControls = buttons;
        QProxyStyle::drawComplexControl(control, &part, painter, widget);
    }
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                             QPainter *painter, const QWidget *widget) const
{
    if (appStyleIsIconButton(widget)
        && (element == PE_PanelButtonTool || element == PE_FrameFocusRect
            || element == PE_PanelButtonCommand)) {
        if (element == PE_FrameFocusRect)
            return;
        qreal layer = 0.0;
        if (option->state & State_Enabled) {
            if (option->state & (State_Sunken | State_On))
                layer = 0.16;
            else if (option->state & State_HasFocus)
                layer = 0.16;
            else if (option->state & State_MouseOver)
                layer = 0.10;
        }
        if (layer > 0.0) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(appStyleAlpha(option->palette.color(QPalette::ButtonText), layer));
            const qreal side = std::min(option->rect.width(), option->rect.height());
            painter->drawEllipse(QRectF(option->rect.center().x() - side / 2.0 + 0.5,
                                        option->rect.center().y() - side / 2.0 + 0.5, side, side));
            painter->restore();
        }
        return;
    }
    if (appStyleRole(widget) >= 0 && element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawItemText(QPainter *painter, const QRect &rect, int flags,
                            const QPalette &palette, bool enabled, const QString &text,
                            QPalette::ColorRole textRole) const
{
    // A label maps its alignment by its text's own direction; it is mapped again here by the
    // label's, so leading means right in a right-to-left page whatever the text opens with.
    const auto *label = painter ? dynamic_cast<const QLabel *>(painter->device()) : nullptr;
    if (label && label->layoutDirection() == Qt::RightToLeft) {
        if (!(label->alignment() & Qt::AlignAbsolute)) {
            const int horizontal = QStyle::visualAlignment(Qt::RightToLeft, label->alignment())
                                   & Qt::AlignHorizontal_Mask;
            flags = (flags & ~int(Qt::AlignHorizontal_Mask)) | horizontal;
        }
        // A size, a time or a number without right-to-left letters keeps its own order.
        if (!BidiText::hasRightToLeft(text))
            flags |= Qt::TextForceLeftToRight;
    }
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_PushButton && appStyleRole(widget) >= 0) {
        const bool text = appStyleRole(widget) == int(Theme::ButtonRole::Text);
        // The painter keeps 12 px on either side; a text button gets 4 px of slack beyond that,
        // or rounding in the text's measure elides its last letters.
        result.setWidth(size.width() + (text ? 32 : 48));
        result.setHeight(std::max(40, size.height() + 16));
    }
    return result;
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                          const QWidget *widget) const
{
    if (appStyleIsSlimBar(widget)) {
        if (metric == PM_ScrollBarExtent)
            return slimBarWidth;
        if (metric == PM_ScrollBarSliderMin)
            return slimBarHandleMin;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                               SubControl part, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control == CC_ScrollBar && bar && bar->orientation == Qt::Vertical
        && appStyleIsSlimBar(widget))
        return appStyleSlimBarPart(*bar, part);
    return QProxyStyle::subControlRect(control, option, part, widget);
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // Hover tints need hover events.
    if (appStyleRole(widget) >= 0 || appStyleIsIconButton(widget))
        widget->setAttribute(Qt::WA_Hover);
}
