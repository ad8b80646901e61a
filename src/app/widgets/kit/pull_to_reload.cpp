#include "widgets/kit/pull_to_reload.h"

#include "utils/app_timer.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/page.h"
#include "widgets/kit/theme.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kIndicator = 40;
// A drag moves the content this far before it counts as a pull (a click may wobble).
constexpr int kDragSlop = 8;
// A drag pulls half as far as the mouse travels, like a rubber band.
constexpr qreal kDragResistance = 0.5;
// The wheel has no release: a pull that gets no further step for this long springs back.
constexpr std::chrono::milliseconds kSpringBack{300};

} // namespace

PullToReload::PullToReload(QAbstractScrollArea *area)
    : QWidget(area->viewport())
    , m_area(area)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    area->viewport()->installEventFilter(this);

    m_springBack = AppTimer::create(this);
    m_springBack->setSingleShot(true);
    connect(m_springBack, &AppTimer::timeout, this, &PullToReload::reset);

    // The F5 key is bound once the view is shown inside its page or dialog.
    area->installEventFilter(this);
}

void PullToReload::bindKey()
{
    // F5 belongs to the page or dialog that holds the view: it reloads while the focus is
    // anywhere in there, and a page beneath an open dialog keeps still. Only a shown view
    // answers, so of the tabs of a dialog only the one on top reloads.
    QWidget *route = m_area->window();
    for (QWidget *widget = m_area->parentWidget(); widget; widget = widget->parentWidget()) {
        if (qobject_cast<Page *>(widget) || qobject_cast<QDialog *>(widget)) {
            route = widget;
            break;
        }
    }
    if (!m_shortcut || m_shortcut->parent() != route) {
        delete m_shortcut;
        m_shortcut = new QShortcut(QKeySequence(Qt::Key_F5), route);
        m_shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(m_shortcut, &QShortcut::activated, this, [this] {
            if (m_area->isVisible())
                trigger();
        });
    }
    // Views that take turns in one place (a list and its empty state) bind the same key to
    // the same dialog: only the shown one may hold it, or the key would be ambiguous.
    m_shortcut->setEnabled(m_area->isVisible());
}

qreal PullToReload::progress() const
{
    return std::clamp(m_pull / threshold, 0.0, 1.0);
}

bool PullToReload::atTop() const
{
    const QScrollBar *bar = m_area->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

bool PullToReload::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_area) {
        if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
            bindKey();
        else if (event->type() == QEvent::Hide && m_shortcut)
            m_shortcut->setEnabled(false);
        return false;
    }
    if (watched != m_area->viewport())
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        return wheel(event);
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed = mouse->button() == Qt::LeftButton && atTop();
        m_dragging = false;
        m_pressAt = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const int travelled = mouse->position().toPoint().y() - m_pressAt.y();
        if (!m_dragging && travelled < kDragSlop)
            return false;
        m_dragging = true;
        m_springBack->stop();
        m_pull = 0;
        pullBy(std::max(0, travelled - kDragSlop) * kDragResistance);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_pressed = m_dragging = false;
            release();
            return true;
        }
        m_pressed = false;
        return false;
    case QEvent::Resize:
        place();
        return false;
    default:
        return false;
    }
}

bool PullToReload::wheel(QEvent *event)
{
    const auto *wheelEvent = static_cast<QWheelEvent *>(event);
    // Up is positive; a touchpad gives pixels, a mouse wheel steps of 120.
    qreal up = wheelEvent->pixelDelta().isNull()
                   ? wheelEvent->angleDelta().y() * pixelsPerWheelStep / 120.0
                   : wheelEvent->pixelDelta().y();
    if (wheelEvent->inverted())
        up = -up;
    if (wheelEvent->modifiers() & Qt::ControlModifier)
        return false;
    if (wheelEvent->phase() == Qt::ScrollEnd) {
        if (isPulling())
            release();
        return false;
    }
    if (!isPulling()) {
        // A fling that carries on after reaching the top is no pull.
        if (up <= 0 || !atTop() || wheelEvent->phase() == Qt::ScrollMomentum)
            return false;
    }
    pullBy(up);
    if (m_pull >= threshold) {
        trigger();
    } else if (isPulling()) {
        m_springBack->start(kSpringBack);
    }
    return true;
}

void PullToReload::pullBy(qreal pixels)
{
    m_pull = std::clamp(m_pull + pixels, 0.0, qreal(threshold));
    if (m_pull <= 0) {
        reset();
        return;
    }
    place();
    show();
    raise();
    update();
}

void PullToReload::release()
{
    if (m_pull >= threshold)
        trigger();
    else
        reset();
}

void PullToReload::reset()
{
    m_springBack->stop();
    m_pull = 0;
    hide();
}

void PullToReload::trigger()
{
    reset();
    Q_EMIT reloadRequested();
}

void PullToReload::place()
{
    const QWidget *viewport = m_area->viewport();
    setGeometry(0, 0, viewport->width(), threshold + kIndicator / 2 + 8);
}

void PullToReload::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal fraction = progress();
    const qreal top = m_pull - kIndicator + 8;
    const QRectF disc((width() - kIndicator) / 2.0, top, kIndicator, kIndicator);
    painter.setOpacity(0.4 + 0.6 * fraction);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1.0));
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    // The arrow turns with the pull and is whole once a release would reload.
    painter.translate(disc.center());
    painter.rotate(270.0 * fraction);
    painter.translate(-disc.center());
    MaterialIcons::paint(painter, disc.adjusted(8, 8, -8, -8), QStringLiteral("refresh"),
                         QColor::fromRgb(Theme::accentBlue));
}
