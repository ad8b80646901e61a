#pragma once

#include "services/wizard/wizard_duplicate_action.h"
#include "widgets/kit/page.h"

#include <QColor>

#include <functional>

class QLabel;
class QPushButton;
class WizardChatCard;

// Shown when the age check finds a person with the same name and birth date: one of five
// cases, each with its title and text. Its only ways are back to the start page and into the
// anonymous chat. The page is drawn in the case's colour (red for a recently withdrawn
// application, blue otherwise); its parts enter one after another once it is shown (delays on
// AppTimer).
class WizardDuplicateScreen : public Page
{
    Q_OBJECT
public:
    WizardDuplicateScreen(WizardDuplicateAction action, std::function<void()> onClose,
                          QWidget *parent = nullptr);

    bool mayPop() override { return true; }
    void retranslate() override;

    WizardDuplicateAction action() const { return m_action; }
    QString titleText() const;
    QPushButton *homeButton() const { return m_home; }
    WizardChatCard *chatCard() const { return m_chat; }
    QLabel *badge() const { return m_badge; }
    // The case's colour: the page's gradient and the button's letters.
    QColor caseColor() const;
    static QColor caseColor(WizardDuplicateAction action);
    static QString caseIconName(WizardDuplicateAction action);

protected:
    void showEvent(QShowEvent *event) override;

private:
    WizardDuplicateAction m_action;
    std::function<void()> m_onClose;
    QLabel *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    WizardChatCard *m_chat = nullptr;
    QPushButton *m_home = nullptr;
    bool m_entered = false;
};
