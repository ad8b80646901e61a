#pragma once

#include "widgets/chat/emotion_pick.h"

#include <QCoroTask>
#include <QList>
#include <QMenu>
#include <QPoint>

#include <optional>

class QAbstractButton;

// The popup that puts an emotion on a message: one row of the six emotions (the current one
// filled with its tint) and, when the message has a reaction, a close button that removes it.
// A click on an emotion picks it, also the current one; dismissing the popup picks nothing.
class EmotionPicker : public QMenu
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 48;

    explicit EmotionPicker(std::optional<MessageEmotion> current, QWidget *parent = nullptr);

    std::optional<EmotionPick> pick() const { return m_pick; }
    // The emotions' buttons in the order offered, and the close button (nullptr without a
    // current emotion).
    QList<QAbstractButton *> emotionButtons() const { return m_buttons; }
    QAbstractButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    // The popup has gone, picked or dismissed.
    void finished();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void choose(EmotionPick pick);

    std::optional<EmotionPick> m_pick;
    QList<QAbstractButton *> m_buttons;
    QAbstractButton *m_remove = nullptr;
};

// Shows the picker at `globalPosition` and answers, once it has gone, the pick or nothing.
QCoro::Task<std::optional<EmotionPick>> showEmotionPicker(QWidget *dialog, QPoint globalPosition,
                                                          std::optional<MessageEmotion> current);
