/*
 * Draws an emotion as an emoji on a tinted circle with a white rim and a soft shadow. paint()
 * takes the painter, circle and emotion as arguments and so does not depend on a widget's state;
 * paintEvent() passes it the badge's own emotion.
 */
#include "widgets/chat/emotion_badge.h"

#include <QPainter>
#include <QPainterPath>

EmotionBadge::EmotionBadge(MessageEmotion emotion, QWidget *parent)
    : QWidget(parent)
    , m_emotion(emotion)
{
    setToolTip(emotionLabel(emotion));
    setAccessibleName(emotionLabel(emotion));
    setFixedSize(sizeHint());
}

QColor EmotionBadge::tint(MessageEmotion emotion)
{
    switch (emotion) {
    case MessageEmotion::love:
        return QColor(0xFC, 0xE4, 0xEC); // pale rose
    case MessageEmotion::laugh:
        return QColor(0xFF, 0xF0, 0xC8); // pale orange-yellow
    case MessageEmotion::happy:
        return QColor(0xFF, 0xF9, 0xC4); // pale yellow
    case MessageEmotion::thanks:
        return QColor(0xE3, 0xF2, 0xFD); // pale blue
    case MessageEmotion::sad:
        return QColor(0xE3, 0xEA, 0xF2); // pale grey-blue
    case MessageEmotion::angry:
        return QColor(0xFF, 0xE0, 0xE0); // pale red
    }
    // Reached only by a value outside the listed emotions.
    return Qt::white;
}

void EmotionBadge::paint(QPainter &painter, const QRectF &circle, MessageEmotion emotion)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The shadow is drawn first and one pixel lower, so the circle covers all but its lower edge.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(circle.translated(0, 1));
    painter.setBrush(tint(emotion));
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(circle);
    QFont emojiFont = painter.font();
    // Scales the emoji with the circle: a height of 22 gives 9.24 points.
    emojiFont.setPointSizeF(circle.height() * 0.42);
    painter.setFont(emojiFont);
    painter.setPen(Qt::black);
    painter.drawText(circle, Qt::AlignCenter, emotionEmoji(emotion));
    painter.restore();
}

void EmotionBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The rim reaches 0.75 beyond the circle, so the offset keeps its left and top inside the
    // widget.
    paint(painter, QRectF(2, 1, diameter, diameter), m_emotion);
}
