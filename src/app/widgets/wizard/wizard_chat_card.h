#pragma once

#include "widgets/kit/retranslatable.h"

#include <QAbstractButton>

class QLabel;

// The card that offers the anonymous support chat on the wizard's gates and the status
// screen: a translucent rounded card with a chat icon, "Lass uns reden" in bold, the line
// about the live chat with the board below it, and a chevron. A tap reports clicked(); the
// page opens the chat.
class WizardChatCard : public QAbstractButton, public Retranslatable
{
    Q_OBJECT
public:
    explicit WizardChatCard(QWidget *parent = nullptr);

    void retranslate() override;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refreshIcons();

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_chevron = nullptr;
};
