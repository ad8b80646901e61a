#include "widgets/kit/count_badge.h"

#include "widgets/kit/theme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

CountBadge::CountBadge(QWidget *parent)
    : QWidget(parent)
    , m_background(QColor::fromRgb(Theme::errorRed))
    , m_foreground(Qt::white)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = Theme::font(11.0 / 14.0, QFont::Bold);
    setFont(f);
    hide();
}

void CountBadge::setCount(int count)
{
    m_count = std::max(0, count);
    setAccessibleName(displayText());
    setVisible(m_count > 0);
    updateGeometry();
    if (m_anchor)
        place();
    update();
}

void CountBadge::setMaximum(int maximum)
{
    m_maximum = std::max(1, maximum);
    setCount(m_count);
}

QString CountBadge::displayText() const
{
    if (m_count <= 0)
        return QString();
    if (m_count > m_maximum)
        return QString::number(m_maximum) + QLatin1Char('+');
    return QString::number(m_count);
}

void CountBadge::setColors(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    update();
}

void CountBadge::attachTo(QWidget *anchor)
{
    if (m_anchor)
        m_anchor->removeEventFilter(this);
    m_anchor = anchor;
    setParent(anchor);
    anchor->installEventFilter(this);
    setVisible(m_count > 0);
    place();
}

QSize CountBadge::sizeHint() const
{
    const int height = 18;
    const int textWidth = fontMetrics().horizontalAdvance(displayText());
    return QSize(std::max(height, textWidth + 10), height);
}

void CountBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    const QRectF r = rect();
    painter.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
    painter.setPen(m_foreground);
    // "99+" keeps its order in right-to-left layouts.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(r, Qt::AlignCenter | Qt::TextForceLeftToRight, displayText());
}

bool CountBadge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_anchor
        && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    return QWidget::eventFilter(watched, event);
}

void CountBadge::place()
{
    if (!m_anchor)
        return;
    const QSize size = sizeHint();
    const int x =
        m_anchor->layoutDirection() == Qt::RightToLeft ? 0 : m_anchor->width() - size.width();
    setGeometry(x, 0, size.width(), size.height());
    raise();
}
