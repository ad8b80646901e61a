#pragma once

#include "widgets/kit/page.h"

class ProblemCallCard;
class ProblemHelpChoiceCard;
class ProblemPageFrame;
class ProblemTovikIntro;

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
    ProblemCallCard *callCard() const;
    ProblemTovikIntro *intro() const;

private:
    QString m_phone;
    ProblemPageFrame *m_frame = nullptr;
    ProblemHelpChoiceCard *m_write = nullptr;
    ProblemHelpChoiceCard *m_chat = nullptr;
};
