#include "widgets/assistant/tovik_option_button.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

TovikOptionButton::TovikOptionButton(const QString &iconName, bool isEmergency, qreal scale,
                                     QWidget *parent)
    : RippleButton(parent)
    , m_iconName(iconName)
    , m_isEmergency(isEmergency)
    , m_scale(scale)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *row = new QHBoxLayout(this);
    m_icon = new QLabel();
    m_text = new QLabel();
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(palette);
    // Inside a button a label would draw in the button's text colour.
    m_text->setForegroundRole(QPalette::WindowText);
    m_chevron = new QLabel();
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    passClicksThrough({m_icon, m_text, m_chevron});
    applyScale();
}

void TovikOptionButton::setLabel(const QString &label)
{
    m_text->setText(label);
    setText(label);
    setAccessibleName(label);
    updateGeometry();
}

QString TovikOptionButton::label() const
{
    return m_text->text();
}

void TovikOptionButton::setScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    applyScale();
}

void TovikOptionButton::applyScale()
{
    const int pad = int(std::lround(14 * m_scale));
    layout()->setContentsMargins(pad, int(std::lround(12 * m_scale)), pad,
                                 int(std::lround(12 * m_scale)));
    layout()->setSpacing(int(std::lround(12 * m_scale)));
    m_text->setFont(Theme::font(m_scale * 15.0 / 14.0, QFont::Medium));
    renderIcons();
    updateGeometry();
}

void TovikOptionButton::renderIcons()
{
    const int iconSize = int(std::lround(24 * m_scale));
    const int chevronSize = int(std::lround(20 * m_scale));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_icon->setFixedSize(iconSize, iconSize);
    m_icon->setPixmap(MaterialIcons::pixmap(m_iconName, Qt::white, iconSize, devicePixelRatioF()));
    m_chevron->setFixedSize(chevronSize, chevronSize);
    m_chevron->setPixmap(MaterialIcons::pixmap(QStringLiteral("chevron_right"),
                                               QColor(255, 255, 255, 200), chevronSize,
                                               devicePixelRatioF(), rtl));
}

bool TovikOptionButton::hasHeightForWidth() const
{
    return true;
}

int TovikOptionButton::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

QSize TovikOptionButton::sizeHint() const
{
    return layout()->totalSizeHint();
}

QSize TovikOptionButton::minimumSizeHint() const
{
    return layout()->totalMinimumSize();
}

void TovikOptionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = 14.0 * m_scale;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    QColor fill;
    QColor border;
    if (m_isEmergency) {
        fill = QColor::fromRgb(emergencyFill);
        fill.setAlphaF(emergencyFillOpacity + (underMouse() ? 0.08 : 0.0));
        border = QColor::fromRgb(emergencyBorder);
    } else {
        fill = QColor(255, 255, 255);
        fill.setAlphaF(underMouse() ? 0.10 : 0.06);
        border = QColor(255, 255, 255, 70);
    }
    painter.fillPath(shape, fill);
    painter.setPen(QPen(border, 1.0));
    painter.drawPath(shape);
    paintFocusAndRipple(painter, shape, box.adjusted(3, 3, -3, -3), radius - 3);
}

void TovikOptionButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        renderIcons();
    RippleButton::changeEvent(event);
}
