#pragma once

#include <QWidget>

class QVariantAnimation;

// The caller's round avatar with a person pictogram. While pulsing it grows by a tenth over
// 1.5 s and starts again.
class PulsingAvatar : public QWidget
{
    Q_OBJECT
public:
    explicit PulsingAvatar(int diameter, QWidget *parent = nullptr);

    void setPulsing(bool pulsing);
    bool isPulsing() const;
    // The scale drawn now: 1 + 0.1 x the pulse's value.
    qreal scale() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    QVariantAnimation *m_pulse = nullptr;
};
