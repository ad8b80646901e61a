#pragma once

#include <QGraphicsEffect>
#include <QPointF>

// Draws a widget faded, shifted and scaled without touching its geometry, so a widget inside
// a layout can slide and fade in while the layout keeps its place. The shift is a fraction of
// the widget's own size. Used by Animations.
class MotionEffect : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(QPointF shift READ shift WRITE setShift)
    Q_PROPERTY(qreal scale READ scale WRITE setScale)
public:
    explicit MotionEffect(QObject *parent = nullptr);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    QPointF shift() const { return m_shift; }
    void setShift(QPointF shift);
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

    bool isIdentity() const;

    // Animations running on this effect; the last one to end removes an effect at rest.
    int running = 0;

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;

private:
    qreal m_opacity = 1.0;
    QPointF m_shift;
    qreal m_scale = 1.0;
};
