#include "widgets/help/problem_call_card.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ProblemCallCard::ProblemCallCard(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    auto *icon = new QLabel();
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("phone"), QColor(Theme::successGreen), 28,
                                          devicePixelRatioF()));
    row->addWidget(icon);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    m_label = new QLabel();
    m_label->setFont(Theme::font(1.05, QFont::Bold));
    m_label->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_label);
    m_number = new QLabel();
    QFont spaced = Theme::font(0.85);
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_number->setFont(spaced);
    m_number->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_number);
    row->addLayout(column, 1);
    m_arrow = new QLabel();
    row->addWidget(m_arrow);
    for (QLabel *label : {icon, m_label, m_number, m_arrow})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    refreshArrow();
}

void ProblemCallCard::setLabel(const QString &label)
{
    m_label->setText(label);
    setAccessibleName(label);
}

void ProblemCallCard::setNumber(const QString &number)
{
    m_number->setText(number);
    setAccessibleDescription(number);
}

QString ProblemCallCard::label() const
{
    return m_label->text();
}

QString ProblemCallCard::number() const
{
    return m_number->text();
}

QSize ProblemCallCard::sizeHint() const
{
    return layout()->sizeHint();
}

QSize ProblemCallCard::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void ProblemCallCard::refreshArrow()
{
    m_arrow->setPixmap(MaterialIcons::pixmap(QStringLiteral("arrow_forward"),
                                             QColor(255, 255, 255, 200), 22, devicePixelRatioF(),
                                             layoutDirection() == Qt::RightToLeft));
}

void ProblemCallCard::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        refreshArrow();
}

void ProblemCallCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor(255, 255, 255, hasFocus() ? 200 : 90), hasFocus() ? 2.0 : 1.0));
    painter.setBrush(QColor::fromRgba(isDown() ? Theme::onBrandPanelStrong : Theme::onBrandPanel));
    painter.drawRoundedRect(box, 16, 16);
}
