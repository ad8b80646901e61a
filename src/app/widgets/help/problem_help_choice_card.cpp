#include "widgets/help/problem_help_choice_card.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ProblemHelpChoiceCard::ProblemHelpChoiceCard(const QString &iconName, QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_icon = new QLabel();
    m_icon->setPixmap(MaterialIcons::pixmap(iconName, Qt::white, 32, devicePixelRatioF()));
    column->addWidget(m_icon);
    m_title = new QLabel();
    m_title->setWordWrap(true);
    m_title->setFont(Theme::font(1.1, QFont::Bold));
    m_title->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_title);
    m_body = new QLabel();
    m_body->setWordWrap(true);
    m_body->setFont(Theme::font(0.9));
    m_body->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(m_body);
    column->addStretch(1);
    for (QLabel *label : {m_icon, m_title, m_body})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProblemHelpChoiceCard::setTexts(const QString &title, const QString &body)
{
    m_title->setText(title);
    m_body->setText(body);
    setAccessibleName(title);
    setAccessibleDescription(body);
    updateGeometry();
}

QString ProblemHelpChoiceCard::title() const
{
    return m_title->text();
}

QString ProblemHelpChoiceCard::body() const
{
    return m_body->text();
}

QSize ProblemHelpChoiceCard::sizeHint() const
{
    return layout()->sizeHint().expandedTo(QSize(140, 150));
}

QSize ProblemHelpChoiceCard::minimumSizeHint() const
{
    return QSize(100, layout()->minimumSize().height());
}

void ProblemHelpChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(QColor(255, 255, 255, hasFocus() ? 200 : 90), hasFocus() ? 2.0 : 1.0));
    painter.setBrush(
        QColor::fromRgba(m_hovered || isDown() ? Theme::onBrandPanelStrong : Theme::onBrandPanel));
    painter.drawRoundedRect(box, 18, 18);
}

void ProblemHelpChoiceCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ProblemHelpChoiceCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
