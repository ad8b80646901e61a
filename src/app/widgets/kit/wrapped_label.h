#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>

// A word-wrapped label that remembers its height for the last few widths. A layout asks a
// wrapped label for its height many times while a page opens (for the sizes of every layout
// around it, then for their geometry), and QLabel lays the text out again each time; with
// dozens of labels that text shaping becomes most of the cost of showing the page.
class WrappedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WrappedLabel(QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

private:
    struct Entry
    {
        int width = -1;
        int height = 0;
    };

    // The inputs of the cached heights; when one differs, the cache starts again.
    mutable QString m_cachedText;
    mutable QFont m_cachedFont;
    mutable QMargins m_cachedMargins;
    mutable int m_cachedIndent = -1;
    mutable int m_cachedMargin = 0;
    mutable std::array<Entry, 4> m_entries{};
    mutable int m_next = 0;
};
