#pragma once

#include "widgets/kit/brand_background.h"
#include "widgets/kit/retranslatable.h"

#include <QString>

class AppBar;
class KalvoroHeader;
class Pill;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class WizardBubble;
class WizardNextButton;

// The common frame of every numbered stage of the membership application (1a to 8), on the
// wizard's blue gradient: a top bar (back arrow, the stage title, the chat icon and, once the
// server reserved one, the member number), the brand header, the assistant's speech bubble
// with the stage's sentence above the stage's own content, and a bottom bar with back and
// "Weiter".
//
// A stage page builds one shell and hands it its content once; at every change of its state
// it calls apply(), which updates the frame in place (and reads the member number again).
// The shell keeps no state of its own beyond what it was last given. It asks for the chat
// page by a signal; the page opens it.
class WizardStepShell : public BrandBackground, public Retranslatable
{
    Q_OBJECT
public:
    struct State
    {
        // The top bar's title: wizardStepLabel with the stage number, 8 and the stage title.
        QString title;
        // The assistant's sentence in the bubble.
        QString prompt;
        // The stage has a back action: the top arrow is active and the bottom back shown.
        bool hasBack = false;
        // The stage can be submitted now: "Weiter" is offered.
        bool hasNext = false;
        // The stage's save is under way: "Weiter" and the bottom back are inactive, the
        // arrow gives way to a spinner; the top back arrow stays active.
        bool busy = false;
    };

    explicit WizardStepShell(QWidget *parent = nullptr);

    // The stage's content, below the bubble, stretched to the full width; the shell takes it.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    void apply(const State &state);
    const State &state() const { return m_state; }

    void retranslate() override;

    // Parts, for tests and the gallery.
    AppBar *topBar() const { return m_bar; }
    QToolButton *topBackButton() const { return m_topBack; }
    QToolButton *chatButton() const { return m_chat; }
    Pill *numberPill() const { return m_pill; }
    QLabel *promptLabel() const { return m_prompt; }
    QWidget *bubble() const { return m_bubbleRow; }
    QPushButton *bottomBackButton() const { return m_bottomBack; }
    WizardNextButton *nextButton() const { return m_next; }

Q_SIGNALS:
    // The top back arrow or the bottom back button.
    void backRequested();
    void nextRequested();
    void chatRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refreshIcons();

    State m_state;
    AppBar *m_bar = nullptr;
    QToolButton *m_topBack = nullptr;
    QToolButton *m_chat = nullptr;
    Pill *m_pill = nullptr;
    KalvoroHeader *m_header = nullptr;
    WizardBubble *m_bubble = nullptr;
    QWidget *m_bubbleRow = nullptr;
    QLabel *m_prompt = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_bottomBack = nullptr;
    WizardNextButton *m_next = nullptr;
    bool m_bubbleShown = false;
};
