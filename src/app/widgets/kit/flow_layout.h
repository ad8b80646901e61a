#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in a row that wraps onto further lines when the width does not suffice,
// each line centred (or starting at the leading edge). Items follow the reading direction
// (right to left for Arabic).
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 0,
                        int verticalSpacing = 0);
    ~FlowLayout() override;

    void setHorizontalSpacing(int spacing);
    void setVerticalSpacing(int spacing);
    int horizontalSpacing() const { return m_hSpacing; }
    // Lines start at the leading edge instead of being centred.
    void setLeadingAligned(bool leading);
    int verticalSpacing() const { return m_vSpacing; }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

    // The number of lines at the given width (for tests of the wrapping).
    int lineCount(int width) const;

private:
    // Places the items (when `apply`) and returns the height used.
    int arrange(const QRect &rect, bool apply, int *lines = nullptr) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
    bool m_leading = false;
};
