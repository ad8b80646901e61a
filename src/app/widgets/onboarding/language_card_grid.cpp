#include "widgets/onboarding/language_card_grid.h"

#include "widgets/onboarding/language_card.h"

#include <QEvent>

#include <algorithm>

LanguageCardGrid::LanguageCardGrid(int columns, QWidget *parent)
    : QWidget(parent)
    , m_columns(std::max(1, columns))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LanguageCardGrid::addCard(LanguageCard *card)
{
    card->setParent(this);
    m_cards.append(card);
    arrange();
    // A card added before the grid is shown is shown with it, once the grid has its size;
    // showing it now would lay it out first at a default size and then again.
    if (isVisible())
        card->show();
}

int LanguageCardGrid::contentWidth(int width) const
{
    return std::min(maxContentWidth, width - m_margins.left() - m_margins.right());
}

int LanguageCardGrid::cardWidth(int width) const
{
    return std::max(1, (contentWidth(width) - (m_columns - 1) * m_spacing) / m_columns);
}

int LanguageCardGrid::heightForWidth(int width) const
{
    const int rows = (int(m_cards.size()) + m_columns - 1) / m_columns;
    if (rows == 0)
        return m_margins.top() + m_margins.bottom();
    const int cardHeight = m_cards.first()->heightForWidth(cardWidth(width));
    return m_margins.top() + m_margins.bottom() + rows * cardHeight + (rows - 1) * m_spacing;
}

QSize LanguageCardGrid::sizeHint() const
{
    const int width = 360;
    return QSize(width, heightForWidth(width));
}

void LanguageCardGrid::resizeEvent(QResizeEvent *)
{
    arrange();
}

void LanguageCardGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        arrange();
    QWidget::changeEvent(event);
}

void LanguageCardGrid::arrange()
{
    const int w = cardWidth(width());
    const int h = m_cards.isEmpty() ? 0 : m_cards.first()->heightForWidth(w);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int left = (width() - contentWidth(width())) / 2;
    for (int i = 0; i < m_cards.size(); ++i) {
        const int column = i % m_columns;
        const int row = i / m_columns;
        int x = left + column * (w + m_spacing);
        if (rightToLeft)
            x = width() - x - w;
        m_cards.at(i)->setGeometry(x, m_margins.top() + row * (h + m_spacing), w, h);
    }
    // The scroll area sizes its widget from the minimum height.
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}
