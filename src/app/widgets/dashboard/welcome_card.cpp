/*
 * Stacks a round avatar, a greeting line and the member's name in a shadowed panel. The name goes
 * through setName(), which updates avatar and name label together. The greeting goes through
 * refreshGreeting(), which turns the clock's hour into a Greeting and that into catalogue text. No
 * timer drives it here: the line is renewed on showing, on retranslation or when a caller asks.
 */
#include "widgets/dashboard/welcome_card.h"

#include "l10n/app_localizations.h"
#include "utils/clock.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QRgb kWelcomeGrey = 0xFF757575;
constexpr int kWelcomeAvatar = 64;

} // namespace

WelcomeCard::WelcomeCard(const QString &name, QWidget *parent)
    : RoundedPanel(parent)
{
    setObjectName(QStringLiteral("WelcomeCard"));
    setFill(palette().color(QPalette::Base));
    setRadius(16);
    setShadow(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);

    m_avatar = new QLabel(this);
    m_avatar->setFixedSize(kWelcomeAvatar, kWelcomeAvatar);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setTextFormat(Qt::PlainText);
    m_avatar->setFont(Theme::font(28.0 / 14.0, QFont::Bold));
    // Half the side as radius, 32px for 64, turns the square label into a circle.
    m_avatar->setStyleSheet(QStringLiteral("QLabel { background: #4A90D9; color: white; "
                                           "border-radius: %1px; }")
                                .arg(kWelcomeAvatar / 2));
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);

    m_greeting = PlainText::label(QString(), this);
    m_greeting->setAlignment(Qt::AlignCenter);
    m_greeting->setFont(Theme::font(16.0 / 14.0));
    QPalette grey = m_greeting->palette();
    grey.setColor(QPalette::WindowText, QColor::fromRgb(kWelcomeGrey));
    m_greeting->setPalette(grey);
    column->addWidget(m_greeting);

    m_nameLabel = PlainText::label(QString(), this);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setWordWrap(true);
    m_nameLabel->setFont(Theme::font(24.0 / 14.0, QFont::Bold));
    column->addWidget(m_nameLabel);

    // Both calls need the labels created above: setName() writes to two of them, retranslate() to
    // the third.
    setName(name);
    retranslate();
}

void WelcomeCard::setName(const QString &name)
{
    m_name = name;
    m_avatar->setText(avatarLetter(name));
    PlainText::set(m_nameLabel, name);
}

// With no catalogue the previous greeting stays, which is an empty line at first.
void WelcomeCard::refreshGreeting()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    PlainText::set(m_greeting, greetingText(l10n, greetingAt(Clock::hour())) + QLatin1Char(','));
}

WelcomeCard::Greeting WelcomeCard::greetingAt(int hour)
{
    if (hour >= 6 && hour < 11)
        return Greeting::Morning;
    if (hour >= 11 && hour < 18)
        return Greeting::Day;
    if (hour >= 18 && hour < 22)
        return Greeting::Evening;
    // Night wraps round midnight, so 22, 23 and 0 to 5 end up here by matching none of the ranges
    // above, as would a value outside 0 to 23.
    return Greeting::Night;
}

QString WelcomeCard::greetingText(const AppLocalizations *l10n, Greeting greeting)
{
    switch (greeting) {
    case Greeting::Morning:
        return l10n->goodMorning();
    case Greeting::Day:
        return l10n->goodDay();
    case Greeting::Evening:
        return l10n->goodEvening();
    case Greeting::Night:
        break;
    }
    return l10n->goodNight();
}

// A lone high surrogate that is the whole text counts as one unit, so the length never exceeds the
// text; "anna" gives "A".
QString WelcomeCard::avatarLetter(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("M");
    // The first character as written, a surrogate pair kept whole.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QString WelcomeCard::greetingLine() const
{
    return m_greeting->text();
}

QString WelcomeCard::avatarText() const
{
    return m_avatar->text();
}

void WelcomeCard::retranslate()
{
    refreshGreeting();
}

// The hour may have moved on while the card was hidden, say from 10 to 11, where Morning turns
// into Day.
void WelcomeCard::showEvent(QShowEvent *event)
{
    RoundedPanel::showEvent(event);
    refreshGreeting();
}
