#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QList>

class InkRipple;
class QPainter;
class QPainterPath;
class QRectF;

// A touchable surface that paints itself (a card, an option row, a sheet action, a link): a
// pointing-hand cursor, keyboard focus, hover repaints and the tap ripple. A subclass paints
// its surface and then calls paintFocusAndRipple() with its shape; its child labels leave the
// clicks to the button (passClicksThrough).
class RippleButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RippleButton(QWidget *parent = nullptr,
                          QColor rippleColor = QColor(255, 255, 255, 70));

protected:
    // The dashed focus ring inside `box` (when focused), then the ripple clipped to `shape`.
    void paintFocusAndRipple(QPainter &painter, const QPainterPath &shape, const QRectF &box,
                             qreal radius, QColor ringColor = QColor(255, 255, 255, 220),
                             Qt::PenStyle ringStyle = Qt::DashLine) const;
    // The parts take no clicks: the whole surface is the button.
    static void passClicksThrough(const QList<QWidget *> &parts);

    void mousePressEvent(QMouseEvent *event) override;

private:
    InkRipple *m_ripple;
};
