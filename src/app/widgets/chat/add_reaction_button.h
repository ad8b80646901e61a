#pragma once

#include <QAbstractButton>

class QPainter;

// The reaction corner of a support message without a reaction: a small white circle with an
// amber ring and a mood icon, tooltip "Stimmung wählen". The message list paints the same look
// with paint().
class AddReactionButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int diameter = 22;

    explicit AddReactionButton(QWidget *parent = nullptr);

    static QString toolTipText();
    QSize sizeHint() const override { return {diameter + 4, diameter + 4}; }
    static void paint(QPainter &painter, const QRectF &circle);

protected:
    void paintEvent(QPaintEvent *event) override;
};
