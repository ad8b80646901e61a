#pragma once

#include <QAbstractButton>
#include <QColor>

class InkRipple;

// A text link: its label underlined, with a tap ripple. The text is the catalogue's.
class UnderlinedLink : public QAbstractButton
{
    Q_OBJECT
public:
    explicit UnderlinedLink(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    void setLabel(const QString &label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_color = Qt::white;
    InkRipple *m_ripple = nullptr;
};
