#include "widgets/kit/focus_ring.h"

#include "widgets/kit/app_style.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace {

// The ring itself: a child of the control's window, above the content, that lets every click
// through and paints the two tones it is given.
class FocusRingMark : public QWidget
{
public:
    explicit FocusRingMark(QWidget *window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void setRing(const QPainterPath &inner, const QPainterPath &outer)
    {
        m_inner = inner;
        m_outer = outer;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor::fromRgba(FocusRing::outerColor), FocusRing::lineWidth));
        painter.drawPath(m_outer);
        painter.setPen(QPen(QColor::fromRgba(FocusRing::innerColor), FocusRing::lineWidth));
        painter.drawPath(m_inner);
    }

private:
    QPainterPath m_inner;
    QPainterPath m_outer;
};

bool focusRingIsTextEntry(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
}

// The control a focused widget stands for: the combo box or spin box around its text field.
QWidget *focusRingControl(QWidget *focused)
{
    QWidget *parent = focused ? focused->parentWidget() : nullptr;
    if (parent && parent->focusProxy() == focused
        && (qobject_cast<QComboBox *>(parent) || qobject_cast<QAbstractSpinBox *>(parent)))
        return parent;
    return focused;
}

// The control's outline grown by `grow` pixels, in the coordinates of `box` (the control's
// rectangle there).
QPainterPath focusRingOutline(const QWidget *control, const QRectF &box, qreal grow)
{
    QPainterPath path;
    const QRectF grown = box.adjusted(-grow, -grow, grow, grow);
    if (control->property(AppStyle::iconButtonProperty).toBool()) {
        // Icon buttons show a round tint: the ring is round around it.
        const qreal side = std::min(box.width(), box.height()) + 2 * grow;
        path.addEllipse(
            QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side));
        return path;
    }
    qreal radius = 8.0;
    const QVariant given = control->property(FocusRing::radiusProperty);
    if (given.isValid())
        radius = given.toReal();
    else if (control->property(AppStyle::buttonRoleProperty).isValid())
        radius = box.height() / 2;
    radius = std::min(radius, std::min(box.width(), box.height()) / 2);
    path.addRoundedRect(grown, radius + grow, radius + grow);
    return path;
}

} // namespace

FocusRing::FocusRing() = default;

FocusRing *FocusRing::instance()
{
    static FocusRing *ring = nullptr;
    if (!ring) {
        ring = new FocusRing();
        ring->setParent(qApp);
    }
    return ring;
}

void FocusRing::install()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    FocusRing *ring = instance();
    qApp->installEventFilter(ring);
    connect(qApp, &QApplication::focusChanged, ring,
            [ring](QWidget *, QWidget *now) { ring->follow(now); });
    ring->follow(QApplication::focusWidget());
}

QWidget *FocusRing::shownAround()
{
    FocusRing *ring = instance();
    return ring->m_mark && ring->m_mark->isVisible() ? ring->m_control.data() : nullptr;
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        setKeyboardInUse(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        setKeyboardInUse(false);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        if (watched != m_mark && m_watched.contains(qobject_cast<QWidget *>(watched)))
            place();
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::follow(QWidget *focused)
{
    QWidget *control = focusRingControl(focused);
    if (control != m_control) {
        m_control = control;
        watchChain(control);
    }
    place();
}

void FocusRing::setKeyboardInUse(bool inUse)
{
    if (m_keyboard == inUse)
        return;
    m_keyboard = inUse;
    place();
}

void FocusRing::watchChain(QWidget *control)
{
    // The application's filter already sees every event; the chain only says whose moves
    // matter: the control's and those of every widget that carries it.
    m_watched.clear();
    for (QWidget *widget = control; widget; widget = widget->parentWidget()) {
        m_watched.append(widget);
        if (widget->isWindow())
            break;
    }
}

void FocusRing::place()
{
    QWidget *control = m_control;
    const bool wanted = control && !control->isWindow() && control->isVisible()
                        && control->focusPolicy() != Qt::NoFocus
                        && (m_keyboard || focusRingIsTextEntry(control));
    if (!wanted) {
        if (m_mark)
            m_mark->hide();
        return;
    }
    QWidget *window = control->window();
    if (!m_mark)
        m_mark = new FocusRingMark(window);
    else if (m_mark->parentWidget() != window)
        m_mark->setParent(window);

    // Where the control lies in the window, and what of it the scroll areas around it show.
    const QRect box(control->mapTo(window, QPoint(0, 0)), control->size());
    QRect clip = window->rect();
    for (QWidget *widget = control->parentWidget(); widget && widget != window;
         widget = widget->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
        if (area && area->viewport() == widget)
            clip &= QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    }
    const int reach = 2 * lineWidth + 1;
    const QRect area = box.adjusted(-reach, -reach, reach, reach) & clip;
    if (area.isEmpty()) {
        m_mark->hide();
        return;
    }
    const QRectF local = QRectF(box).translated(-area.topLeft());
    const qreal half = lineWidth / 2.0;
    static_cast<FocusRingMark *>(m_mark.data())
        ->setRing(focusRingOutline(control, local, half),
                  focusRingOutline(control, local, lineWidth + half));
    m_mark->setGeometry(area);
    m_mark->show();
    m_mark->raise();
}
