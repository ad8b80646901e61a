#include "widgets/assistant/tovik_sheet_action.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

TovikSheetAction::TovikSheetAction(const QString &iconName, QWidget *parent)
    : RippleButton(parent)
    , m_iconName(iconName)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(14);
    m_icon = new QLabel();
    m_icon->setFixedSize(28, 28);
    row->addWidget(m_icon);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = new QLabel();
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(16.0 / 14.0, QFont::Bold));
    m_detail = new QLabel();
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(Theme::font(14.0 / 14.0));
    for (QLabel *label : {m_title, m_detail}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        // Inside a button a label would draw in the button's text colour.
        label->setForegroundRole(QPalette::WindowText);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    m_chevron = new QLabel();
    m_chevron->setFixedSize(22, 22);
    row->addWidget(m_chevron);
    passClicksThrough({m_icon, m_title, m_detail, m_chevron});
    renderIcons();
}

void TovikSheetAction::setTexts(const QString &title, const QString &detail)
{
    m_title->setText(title);
    m_detail->setText(detail);
    setText(title);
    setAccessibleName(title + QStringLiteral(" ") + detail);
}

QString TovikSheetAction::title() const
{
    return m_title->text();
}

QString TovikSheetAction::detail() const
{
    return m_detail->text();
}

QSize TovikSheetAction::sizeHint() const
{
    return layout()->totalSizeHint();
}

QSize TovikSheetAction::minimumSizeHint() const
{
    return layout()->totalMinimumSize();
}

void TovikSheetAction::renderIcons()
{
    m_icon->setPixmap(MaterialIcons::pixmap(m_iconName, Qt::white, 28, devicePixelRatioF()));
    m_chevron->setPixmap(MaterialIcons::pixmap(QStringLiteral("chevron_right"),
                                               QColor(255, 255, 255, 200), 22, devicePixelRatioF(),
                                               layoutDirection() == Qt::RightToLeft));
}

void TovikSheetAction::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    painter.fillPath(shape, QColor(255, 255, 255, underMouse() ? 56 : 36));
    painter.setPen(QPen(QColor(255, 255, 255, 80), 1.0));
    painter.drawPath(shape);
    paintFocusAndRipple(painter, shape, box.adjusted(3, 3, -3, -3), 13);
}

void TovikSheetAction::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        renderIcons();
    RippleButton::changeEvent(event);
}
