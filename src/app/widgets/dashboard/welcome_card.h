#pragma once

#include "widgets/kit/retranslatable.h"
#include "widgets/kit/rounded_panel.h"

class AppLocalizations;
class QLabel;

// The overview's greeting: a round blue avatar with the name's first letter (upper case; "M"
// for an empty name), the time-of-day greeting followed by a comma, and the member's name in
// large bold type. The greeting follows the local hour (Clock) when the card is shown.
class WelcomeCard : public RoundedPanel, public Retranslatable
{
    Q_OBJECT
public:
    enum class Greeting { Morning, Day, Evening, Night };

    explicit WelcomeCard(const QString &name = QString(), QWidget *parent = nullptr);

    // The member's full name as the sign-in gave it (plain text).
    void setName(const QString &name);
    QString name() const { return m_name; }
    // Reads the hour again and updates the greeting (shown, and again when the page asks).
    void refreshGreeting();

    // 6–10 morning, 11–17 day, 18–21 evening, 22–5 night.
    static Greeting greetingAt(int hour);
    static QString greetingText(const AppLocalizations *l10n, Greeting greeting);
    static QString avatarLetter(const QString &name);

    QString greetingLine() const;
    QString avatarText() const;

    void retranslate() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_name;
    QLabel *m_avatar = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_nameLabel = nullptr;
};
