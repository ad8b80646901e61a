#pragma once

#include <QWidget>

// The assistant Tovik: a translucent white circle with a white pictogram of a wheelchair user
// moving forward.
class TovikMascot : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal baseDiameter = 88.0;

    explicit TovikMascot(qreal scale = 1.0, QWidget *parent = nullptr);

    void setScale(qreal scale);
    qreal diameter() const { return baseDiameter * m_scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_scale;
};
