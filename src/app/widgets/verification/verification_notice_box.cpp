/*
 * Draws a tinted message panel from one icon name and one colour. Both are kept as members, and
 * each setter that changes them ends in applyColor(), which derives the fill, border, icon and
 * text shades again. The texts are set separately and need no redraw of the colours.
 */
#include "widgets/verification/verification_notice_box.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// fromRgb() drops the alpha byte of the QRgb, so the opacity comes from alpha alone: 0.1 gives a
// tenth.
QColor noticeMix(QRgb color, qreal alpha)
{
    QColor mixed = QColor::fromRgb(color);
    mixed.setAlphaF(float(alpha));
    return mixed;
}

} // namespace

VerificationNoticeBox::VerificationNoticeBox(const QString &icon, QRgb color, QWidget *parent)
    : RoundedPanel(parent)
    , m_color(color)
    , m_iconName(icon)
{
    setRadius(8);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(24, 24);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    m_title = PlainText::label(QString(), this);
    m_title->setFont(Theme::font(1.0, QFont::Bold));
    m_title->setWordWrap(true);
    m_title->hide();
    column->addWidget(m_title);
    m_text = PlainText::label(QString(), this);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    m_note = PlainText::label(QString(), this);
    QFont italic = Theme::font(12.0 / 14.0);
    italic.setItalic(true);
    m_note->setFont(italic);
    m_note->setWordWrap(true);
    m_note->hide();
    column->addWidget(m_note);
    row->addLayout(column, 1);
    // Comes last, because it sets the palette of the three labels made above.
    applyColor();
}

void VerificationNoticeBox::setColor(QRgb color)
{
    if (color == m_color)
        return;
    m_color = color;
    applyColor();
}

void VerificationNoticeBox::setIcon(const QString &icon)
{
    setLook(icon, m_color);
}

void VerificationNoticeBox::setLook(const QString &icon, QRgb color)
{
    // Equal values return early, which spares a new pixmap and palettes when a caller repeats the
    // same look.
    if (icon == m_iconName && color == m_color)
        return;
    m_iconName = icon;
    m_color = color;
    applyColor();
}

void VerificationNoticeBox::setTitle(const QString &title)
{
    m_title->setText(title);
    // An empty title is hidden so that it takes no row or spacing in the column.
    m_title->setVisible(!title.isEmpty());
}

void VerificationNoticeBox::setText(const QString &text)
{
    m_text->setText(text);
}

void VerificationNoticeBox::setNote(const QString &note)
{
    Theme::setItalicText(m_note, note);
    m_note->setVisible(!note.isEmpty());
}

QString VerificationNoticeBox::title() const
{
    return m_title->text();
}

QString VerificationNoticeBox::text() const
{
    return m_text->text();
}

void VerificationNoticeBox::applyColor()
{
    setFill(noticeMix(m_color, 0.1));
    setBorder(noticeMix(m_color, 0.4));
    m_icon->setPixmap(
        MaterialIcons::pixmap(m_iconName, QColor::fromRgb(m_color), 24, devicePixelRatioF()));
    QPalette palette = this->palette();
    // darker(160) divides the HSV value by 1.6: a blue of 0xFF2196F3 goes from 243 to about 151,
    // so the text stands out on the pale fill.
    palette.setColor(QPalette::WindowText, QColor::fromRgb(m_color).darker(160));
    for (QLabel *label : {m_title, m_text, m_note})
        label->setPalette(palette);
}
