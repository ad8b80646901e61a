#include "widgets/kit/kalvoro_header.h"

#include "widgets/kit/slogan_row.h"
#include "widgets/kit/theme.h"

#include <QLabel>
#include <QVBoxLayout>

KalvoroHeader::KalvoroHeader(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_name = new QLabel(QString::fromUtf8(nameText));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    QFont nameFont = Theme::font(22.0 / 14.0, QFont::Bold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_name->setFont(nameFont);
    QPalette namePalette = m_name->palette();
    namePalette.setColor(QPalette::WindowText, Qt::white);
    m_name->setPalette(namePalette);
    column->addWidget(m_name);
    column->addSpacing(6);

    m_slogan = new SloganRow(9.5);
    column->addWidget(m_slogan);
    column->addSpacing(2);

    m_support = new QLabel(QString::fromUtf8(supportText));
    m_support->setTextFormat(Qt::PlainText);
    m_support->setAlignment(Qt::AlignCenter);
    QFont supportFont = Theme::font(10.5 / 14.0, QFont::DemiBold);
    supportFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
    m_support->setFont(supportFont);
    QPalette supportPalette = m_support->palette();
    supportPalette.setColor(QPalette::WindowText, QColor::fromRgb(supportColor));
    m_support->setPalette(supportPalette);
    column->addWidget(m_support);
}
