#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The indeterminate circular progress indicator. It spins only while visible.
class ProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 40, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    bool isSpinning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    QColor m_color;
    qreal m_phase = 0.0;
    QVariantAnimation *m_spin = nullptr;
};
