#pragma once

#include <QColor>
#include <QWidget>

// A box with rounded corners painted behind its children: speech bubbles, tinted message
// boxes, cards. Corners are given from the reading start, so a bubble that points at the
// assistant keeps pointing at it in a right-to-left layout. A clickable panel reacts to the
// mouse and, once focused, to Space and Enter; screen readers hear a button (AccessibleControl)
// whose press clicks it.
class RoundedPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RoundedPanel(QWidget *parent = nullptr);

    void setFill(const QColor &fill);
    void setBorder(const QColor &border, qreal width = 1.0);
    void setRadius(qreal radius);
    void setCornerRadii(qreal topStart, qreal topEnd, qreal bottomEnd, qreal bottomStart);
    // A soft shadow under the box (kept inside the widget's margins).
    void setShadow(bool shadow);
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }
    // What a tap does: clicked(), while the panel is clickable.
    void click();

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_fill = Qt::white;
    QColor m_border = Qt::transparent;
    qreal m_borderWidth = 0.0;
    qreal m_radii[4] = {12.0, 12.0, 12.0, 12.0}; // top start, top end, bottom end, bottom start
    bool m_shadow = false;
    bool m_clickable = false;
    bool m_pressed = false;
    bool m_hovered = false;
};
