#pragma once

#include "widgets/kit/page.h"

class AppBar;
class ProblemCallCard;
class ProblemHelpChoiceCard;
class ProblemTovikIntro;
class QLabel;
class QToolButton;

// The problem help, reached from the assistant on the welcome page before any sign-in: write a
// problem report, talk now in the anonymous chat, or call `phone` (the association's number in
// international digit form).
class ProblemHelpScreen : public Page
{
    Q_OBJECT
public:
    explicit ProblemHelpScreen(QString phone, QWidget *parent = nullptr);

    QString phone() const { return m_phone; }

    void retranslate() override;

    ProblemHelpChoiceCard *writeCard() const { return m_write; }
    ProblemHelpChoiceCard *chatCard() const { return m_chat; }
    ProblemCallCard *callCard() const { return m_call; }
    ProblemTovikIntro *intro() const { return m_intro; }

private:
    QString m_phone;
    AppBar *m_bar = nullptr;
    QToolButton *m_back = nullptr;
    ProblemTovikIntro *m_intro = nullptr;
    ProblemHelpChoiceCard *m_write = nullptr;
    ProblemHelpChoiceCard *m_chat = nullptr;
    QLabel *m_alt = nullptr;
    ProblemCallCard *m_call = nullptr;
};
