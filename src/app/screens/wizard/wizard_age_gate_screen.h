#pragma once

#include "widgets/kit/page.h"

#include <functional>

class WizardBubble;
class WizardChatCard;
class QLabel;
class QPushButton;

// Shown instead of any stage to an applicant younger than 16: the statutes admit members from
// 16 on. Its only ways are back to the start page and into the anonymous chat. Its badge and
// bubbles enter one after another once it is shown (delays on AppTimer).
class WizardAgeGateScreen : public Page
{
    Q_OBJECT
public:
    WizardAgeGateScreen(int age, std::function<void()> onBackHome, QWidget *parent = nullptr);

    bool mayPop() override { return true; }
    void retranslate() override;

    int age() const { return m_age; }
    // 16 minus the age, between 1 and 100.
    int yearsLeft() const;
    QString bodyText() const;
    QPushButton *homeButton() const { return m_home; }
    WizardChatCard *chatCard() const { return m_chat; }
    QLabel *badge() const { return m_badge; }
    WizardBubble *firstBubble() const { return m_first; }
    WizardBubble *secondBubble() const { return m_second; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_age;
    QLabel *m_badge = nullptr;
    bool m_entered = false;
    std::function<void()> m_onBackHome;
    WizardBubble *m_first = nullptr;
    WizardBubble *m_second = nullptr;
    WizardChatCard *m_chat = nullptr;
    QPushButton *m_home = nullptr;
};
