#pragma once

#include "widgets/kit/ripple_button.h"

#include <QColor>

// A text link: its label underlined, with a tap ripple. The text is the catalogue's.
class UnderlinedLink : public RippleButton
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
    void changeEvent(QEvent *event) override;

private:
    QColor m_color = Qt::white;
};
