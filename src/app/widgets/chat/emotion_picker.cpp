/*
 * Builds a popup row of emotion buttons and lets a coroutine wait for the answer. A click goes
 * through choose(), which stores the pick and closes the menu; closing reaches hideEvent(), which
 * emits finished(), and the awaiter then copies the pick and wakes the coroutine. The result has
 * three readings: no value for a dismissed popup, an EmotionPick with an emotion for a choice, and
 * an EmotionPick without one for a removal.
 */
#include "widgets/chat/emotion_picker.h"

#include "widgets/chat/emotion_badge.h"
#include "widgets/kit/material_icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

#include <coroutine>
#include <memory>

// Named, not anonymous: these live in the frames of external coroutines.
namespace emotion_picker_detail {

// One emotion in the picker: the emoji at 22 pt in a circle, filled with the tint when it is
// the current emotion.
class PickButton : public QAbstractButton
{
public:
    PickButton(MessageEmotion emotion, bool selected, QWidget *parent)
        : QAbstractButton(parent)
        , m_emotion(emotion)
        , m_selected(selected)
    {
        setToolTip(emotionLabel(emotion));
        setAccessibleName(emotionLabel(emotion));
        setCheckable(false);
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The current emotion keeps the full tint, hovered or not; the others get it only under
        // the mouse, at alpha 110 of 255, about 43 percent.
        if (m_selected || underMouse()) {
            QColor fill = EmotionBadge::tint(m_emotion);
            if (!m_selected)
                fill.setAlpha(110);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
        }
        QFont emojiFont = font();
        emojiFont.setPointSize(22);
        painter.setFont(emojiFont);
        painter.setPen(Qt::black);
        painter.drawText(rect(), Qt::AlignCenter, emotionEmoji(m_emotion));
    }

private:
    MessageEmotion m_emotion;
    bool m_selected;
};

// Shared by the awaiter and both signal handlers, so whichever signal comes first finds the waiter
// and the connections still alive.
struct PickerState
{
    std::coroutine_handle<> waiter;
    QMetaObject::Connection finished;
    QMetaObject::Connection destroyed;
    std::optional<EmotionPick> pick;

    // Both connections go before the wake-up is queued: the menu can emit finished() on another
    // hide and destroyed() later, and resuming the same coroutine handle twice is undefined
    // behaviour. The zero timer lets the menu's hide event or destructor unwind before the
    // coroutine runs on.
    void resume()
    {
        QObject::disconnect(finished);
        QObject::disconnect(destroyed);
        QTimer::singleShot(0, [h = waiter] { h.resume(); });
    }
};

struct PickerAwaiter
{
    QPointer<EmotionPicker> picker;
    std::shared_ptr<PickerState> state;

    // With the menu already gone there is nothing to connect to, so the coroutine goes on at once
    // with an empty pick.
    bool await_ready() const noexcept { return !picker; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->waiter = handle;
        EmotionPicker *menu = picker.data();
        state->finished = QObject::connect(menu, &EmotionPicker::finished, [s = state, menu] {
            s->pick = menu->pick();
            s->resume();
        });
        // A menu destroyed without hiding first still wakes the waiter; the pick stays empty,
        // which reads as dismissed.
        state->destroyed =
            QObject::connect(menu, &QObject::destroyed, [s = state] { s->resume(); });
    }
    std::optional<EmotionPick> await_resume() const { return state->pick; }
};

} // namespace emotion_picker_detail

EmotionPicker::EmotionPicker(std::optional<MessageEmotion> current, QWidget *parent)
    : QMenu(parent)
{
    setAccessibleName(QStringLiteral("Stimmung wählen"));
    setStyleSheet(QStringLiteral("QMenu { background: white; border: 1px solid #DDDDDD; "
                                 "border-radius: 16px; padding: 0px; }"));
    auto *row = new QWidget(this);
    row->setFixedHeight(rowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(2);
    for (const MessageEmotion emotion : allMessageEmotions()) {
        // An empty current equals no emotion, so without a reaction no button is drawn as
        // selected.
        auto *button = new emotion_picker_detail::PickButton(emotion, current == emotion, row);
        connect(button, &QAbstractButton::clicked, this,
                [this, emotion] { choose(EmotionPick{emotion}); });
        layout->addWidget(button);
        m_buttons.append(button);
    }
    if (current) {
        auto *remove =
            MaterialIcons::toolButton(QStringLiteral("close"), QStringLiteral("Entfernen"),
                                      QColor(0x9E, 0x9E, 0x9E), row, 20);
        connect(remove, &QAbstractButton::clicked, this, [this] { choose(EmotionPick{}); });
        layout->addWidget(remove);
        m_remove = remove;
    }
    auto *action = new QWidgetAction(this);
    action->setDefaultWidget(row);
    action->setEnabled(true);
    addAction(action);
}

void EmotionPicker::choose(EmotionPick pick)
{
    // Has to be set before close(), because hiding emits finished() and its handler reads pick()
    // right then.
    m_pick = pick;
    close();
}

void EmotionPicker::hideEvent(QHideEvent *event)
{
    QMenu::hideEvent(event);
    Q_EMIT finished();
}

QCoro::Task<std::optional<EmotionPick>> showEmotionPicker(QWidget *dialog, QPoint globalPosition,
                                                          std::optional<MessageEmotion> current)
{
    // Parentless, so the picker outlives nothing it points into; it goes once answered.
    QPointer<EmotionPicker> picker = new EmotionPicker(current);
    if (dialog)
        picker->setLayoutDirection(dialog->layoutDirection());
    picker->popup(globalPosition);
    emotion_picker_detail::PickerAwaiter awaiter{
        picker, std::make_shared<emotion_picker_detail::PickerState>()};
    std::optional<EmotionPick> pick = co_await awaiter;
    // Null when the menu was destroyed while the coroutine waited.
    if (picker)
        picker->deleteLater();
    co_return pick;
}
