#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// A small round counter (unread messages, open tickets). Hidden while the count is zero;
// above the maximum it shows "99+". attachTo() pins it to the top end corner of a button.
class CountBadge : public QWidget
{
    Q_OBJECT
public:
    explicit CountBadge(QWidget *parent = nullptr);

    void setCount(int count);
    int count() const { return m_count; }
    void setMaximum(int maximum);
    // The text shown: "", "7", "99+".
    QString displayText() const;

    void setColors(const QColor &background, const QColor &foreground);

    // Makes the badge a child of `anchor`, kept in its top end corner (top left in a
    // right-to-left layout) as the anchor resizes.
    void attachTo(QWidget *anchor);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    int m_count = 0;
    int m_maximum = 99;
    QColor m_background;
    QColor m_foreground;
    QPointer<QWidget> m_anchor;
};
