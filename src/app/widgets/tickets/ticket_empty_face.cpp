#include "widgets/tickets/ticket_empty_face.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QLabel>
#include <QVBoxLayout>

TicketEmptyFace::TicketEmptyFace(const QString &iconName, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch();
    auto *icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::pixmap(iconName, QColor(0xBD, 0xBD, 0xBD), 72, 2.0));
    icon->setFixedSize(72, 72);
    icon->setScaledContents(true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_title = new QLabel(this);
    m_title->setFont(Theme::font(16.0 / 14.0, QFont::Medium));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setWordWrap(true);
    QPalette grey = m_text->palette();
    grey.setColor(QPalette::WindowText, QColor(0x75, 0x75, 0x75));
    m_text->setPalette(grey);
    column->addWidget(m_text);
    column->addStretch();
}

void TicketEmptyFace::setTexts(const QString &title, const QString &text)
{
    m_title->setText(title);
    m_text->setText(text);
}
