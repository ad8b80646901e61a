#include "widgets/kit/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_hSpacing(horizontalSpacing)
    , m_vSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    m_hSpacing = spacing;
    invalidate();
}

void FlowLayout::setVerticalSpacing(int spacing)
{
    m_vSpacing = spacing;
    invalidate();
}

void FlowLayout::setLeadingAligned(bool leading)
{
    m_leading = leading;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line with everything side by side.
    int width = 0;
    int height = 0;
    int visible = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++visible;
    }
    width += std::max(0, visible - 1) * m_hSpacing;
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(),
                 height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::lineCount(int width) const
{
    int lines = 0;
    arrange(QRect(0, 0, width, 0), false, &lines);
    return lines;
}

int FlowLayout::arrange(const QRect &rect, bool apply, int *lines) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;

    // Break into lines first, then centre each line.
    QList<QList<QLayoutItem *>> rows;
    QList<int> rowWidths;
    QList<int> rowHeights;
    QList<QLayoutItem *> row;
    int rowWidth = 0;
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        const int needed = row.isEmpty() ? hint.width() : rowWidth + m_hSpacing + hint.width();
        if (!row.isEmpty() && needed > area.width()) {
            rows.append(row);
            rowWidths.append(rowWidth);
            rowHeights.append(rowHeight);
            row.clear();
            rowWidth = hint.width();
            rowHeight = hint.height();
        } else {
            rowWidth = needed;
            rowHeight = std::max(rowHeight, hint.height());
        }
        row.append(item);
    }
    if (!row.isEmpty()) {
        rows.append(row);
        rowWidths.append(rowWidth);
        rowHeights.append(rowHeight);
    }
    if (lines)
        *lines = int(rows.size());

    int y = area.top();
    for (int r = 0; r < rows.size(); ++r) {
        if (r > 0)
            y += m_vSpacing;
        if (apply) {
            int x =
                area.left() + (m_leading ? 0 : std::max(0, (area.width() - rowWidths.at(r)) / 2));
            for (QLayoutItem *item : rows.at(r)) {
                const QSize hint = item->sizeHint();
                const int width = std::min(hint.width(), area.width());
                QRect cell(x, y + (rowHeights.at(r) - hint.height()) / 2, width, hint.height());
                if (rightToLeft)
                    cell.moveLeft(area.left() + area.right() - cell.right());
                item->setGeometry(cell);
                x += width + m_hSpacing;
            }
        }
        y += rowHeights.at(r);
    }
    return y - area.top() + margins.top() + margins.bottom();
}
