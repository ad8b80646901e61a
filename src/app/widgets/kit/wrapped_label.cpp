#include "widgets/kit/wrapped_label.h"

WrappedLabel::WrappedLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
}

int WrappedLabel::heightForWidth(int width) const
{
    // Only plain wrapped text has a height that depends on nothing but these inputs.
    if (!wordWrap() || textFormat() != Qt::PlainText || !pixmap().isNull())
        return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    if (text() != m_cachedText || font() != m_cachedFont || margins != m_cachedMargins
        || indent() != m_cachedIndent || margin() != m_cachedMargin) {
        m_cachedText = text();
        m_cachedFont = font();
        m_cachedMargins = margins;
        m_cachedIndent = indent();
        m_cachedMargin = margin();
        m_entries.fill(Entry{});
        m_next = 0;
    }
    for (const Entry &entry : m_entries) {
        if (entry.width == width)
            return entry.height;
    }
    const int height = QLabel::heightForWidth(width);
    m_entries[m_next] = Entry{width, height};
    m_next = (m_next + 1) % int(m_entries.size());
    return height;
}
