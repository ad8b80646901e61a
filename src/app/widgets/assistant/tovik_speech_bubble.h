#pragma once

#include <QWidget>

// The assistant's white speech box. Its top corner on the start side (towards the assistant)
// is nearly square, so the bubble points at the speaker. The content goes into its layout.
class TovikSpeechBubble : public QWidget
{
    Q_OBJECT
public:
    explicit TovikSpeechBubble(QWidget *parent = nullptr);

    void setRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius = 18.0;
};
