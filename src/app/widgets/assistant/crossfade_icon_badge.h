#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

// The assistant's round badge: a translucent circle with a border, holding one icon of the
// icon font. A new icon cross-fades with the old one, so the assistant's mood changes softly.
class CrossfadeIconBadge : public QWidget
{
    Q_OBJECT
public:
    CrossfadeIconBadge(int diameter, std::chrono::milliseconds fadeDuration,
                       QWidget *parent = nullptr);

    void setCircle(const QColor &fill, const QColor &border, qreal borderWidth = 2.0);
    void setIcon(const QString &name, const QColor &color);
    QString iconName() const { return m_icon; }
    QColor iconColor() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    QColor m_fill = QColor(255, 255, 255, 46);
    QColor m_border = QColor(255, 255, 255, 90);
    qreal m_borderWidth = 2.0;
    QString m_icon;
    QColor m_color = Qt::white;
    QString m_previousIcon;
    QColor m_previousColor;
    qreal m_progress = 1.0;
    QVariantAnimation *m_fade = nullptr;
};
