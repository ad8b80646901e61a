#pragma once

#include "services/chat/message_emotion.h"

#include <QColor>
#include <QWidget>

class QPainter;

// A message's reaction: a small circle in the emotion's tint with a thin white ring and a soft
// shadow, the emoji inside; the tooltip is the emotion's label. The message list paints the
// same look with paint().
class EmotionBadge : public QWidget
{
    Q_OBJECT
public:
    static constexpr int diameter = 22;

    explicit EmotionBadge(MessageEmotion emotion, QWidget *parent = nullptr);

    MessageEmotion emotion() const { return m_emotion; }
    QSize sizeHint() const override { return {diameter + 4, diameter + 4}; }

    static QColor tint(MessageEmotion emotion);
    static void paint(QPainter &painter, const QRectF &circle, MessageEmotion emotion);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MessageEmotion m_emotion;
};
