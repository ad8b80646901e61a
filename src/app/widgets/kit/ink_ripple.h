#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QPainter;
class QPainterPath;
class QVariantAnimation;
class QWidget;

// The tap ripple of touchable surfaces (cards, option rows, links): a translucent circle that
// grows from the press point and fades out. The host widget calls start() on a press and
// paint() at the end of its paintEvent; the ripple repaints the host while it runs.
class InkRipple : public QObject
{
    Q_OBJECT
public:
    explicit InkRipple(QWidget *host, QColor color = QColor(255, 255, 255, 70));

    void start(const QPointF &origin);
    // Draws the ripple clipped to the surface's shape.
    void paint(QPainter &painter, const QPainterPath &shape) const;
    bool isRunning() const;

private:
    QPointer<QWidget> m_host;
    QColor m_color;
    QPointF m_origin;
    qreal m_progress = 1.0;
    QVariantAnimation *m_animation = nullptr;
};
