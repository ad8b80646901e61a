#pragma once

#include <QWidget>

// The assistant Tovik: a translucent white circle with a white pictogram of a wheelchair user
// moving forward. A page may show another pictogram in the same badge (an insect on the problem
// report, a support agent for the board in the anonymous chat).
class TovikMascot : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal baseDiameter = 88.0;

    explicit TovikMascot(qreal scale = 1.0, QWidget *parent = nullptr);

    void setScale(qreal scale);
    // A Material icon name; the wheelchair user by default.
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    // The circle's fill and outline (translucent white by default, for the brand gradient).
    void setColors(const QColor &fill, const QColor &outline, const QColor &icon);
    qreal diameter() const { return baseDiameter * m_scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_scale;
    QString m_iconName = QStringLiteral("accessible_forward");
    QColor m_fill = QColor(255, 255, 255, 48);
    QColor m_outline = QColor(255, 255, 255, 110);
    QColor m_icon = Qt::white;
};
