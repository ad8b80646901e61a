#include "widgets/onboarding/language_card_text.h"

#include "utils/bidi_text.h"
#include "widgets/kit/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include <algorithm>

LanguageCardText::LanguageCardText(QWidget *card, const QString &text, const QFont &font,
                                   int maxLines)
    : m_card(card)
    , m_text(text)
    , m_font(font)
    , m_maxLines(std::max(1, maxLines))
{}

void LanguageCardText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    forgetLayout();
    m_card->update();
}

QFont LanguageCardText::font() const
{
    return m_font.resolve(m_card->font());
}

void LanguageCardText::setFont(const QFont &font)
{
    m_font = font;
    forgetLayout();
    m_card->update();
}

void LanguageCardText::forgetLayout()
{
    m_linesWidth = -1;
    m_singleLineHeight = -1;
}

bool LanguageCardText::isVisible() const
{
    return m_card->isVisible();
}

QStringList LanguageCardText::visibleLines() const
{
    return lines(m_width);
}

bool LanguageCardText::isElided() const
{
    return isElidedAt(m_width);
}

const QStringList &LanguageCardText::lines(int width) const
{
    if (width != m_linesWidth) {
        m_lines = breakLines(width, &m_elided);
        m_linesWidth = width;
    }
    return m_lines;
}

bool LanguageCardText::isElidedAt(int width) const
{
    lines(width);
    return m_elided;
}

int LanguageCardText::heightForWidth(int width) const
{
    const int count = std::max<int>(1, int(lines(width).size()));
    return count * QFontMetrics(font()).lineSpacing();
}

int LanguageCardText::singleLineHeight() const
{
    if (m_singleLineHeight < 0) {
        // Measured as a label measures its text: without alignment, which would round the
        // centred box out by a pixel.
        m_singleLineHeight =
            QFontMetrics(font()).boundingRect(QRect(0, 0, 2000, 2000), 0, m_text).height();
    }
    return m_singleLineHeight;
}

QStringList LanguageCardText::breakLines(int width, bool *elided) const
{
    return ElidedLabel::breakLines(m_text, font(), m_card->layoutDirection(), width, m_maxLines,
                                   elided);
}

void LanguageCardText::paintLines(QPainter &painter, const QRect &box) const
{
    const QFont shown = font();
    painter.setFont(shown);
    const int lineHeight = QFontMetrics(shown).lineSpacing();
    const Qt::Alignment horizontal =
        QStyle::visualAlignment(m_card->layoutDirection(), Qt::AlignHCenter);
    int y = box.top();
    for (const QString &line : lines(box.width())) {
        painter.drawText(QRect(box.left(), y, box.width(), lineHeight),
                         int(horizontal) | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

void LanguageCardText::paintCentred(QPainter &painter, const QRect &box) const
{
    painter.setFont(font());
    int flags = Qt::AlignCenter;
    // A code without right-to-left letters keeps its own order in a right-to-left page.
    if (m_card->layoutDirection() == Qt::RightToLeft && !BidiText::hasRightToLeft(m_text))
        flags |= Qt::TextForceLeftToRight;
    painter.drawText(box, flags, m_text);
}
