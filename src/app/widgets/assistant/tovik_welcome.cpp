#include "widgets/assistant/tovik_welcome.h"

#include "l10n/app_localizations.h"
#include "services/core/app_settings.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "utils/coro/dialog_result.h"
#include "widgets/assistant/tovik_emergency_sheet.h"
#include "widgets/assistant/tovik_mascot.h"
#include "widgets/assistant/tovik_option_button.h"
#include "widgets/assistant/tovik_speech_bubble.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/kit/typewriter_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QCoro::Task<> tovikOpenLink(QUrl link)
{
    auto launcher = PlatformRegistry::instance().find<Launcher>();
    if (!launcher)
        co_return;
    // Without a program for the link nothing happens and nothing is shown.
    const bool launchable = co_await launcher->canLaunch(link);
    if (launchable)
        co_await launcher->launch(link);
}

} // namespace

TovikWelcome::TovikWelcome(qreal scale, QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_hour(Clock::hour())
{
    setObjectName(QStringLiteral("TovikWelcome"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout();
    m_mascot = new TovikMascot(scale);
    top->addWidget(m_mascot, 0, Qt::AlignTop);
    m_bubble = new TovikSpeechBubble();
    auto *bubbleColumn = new QVBoxLayout(m_bubble);
    m_greeting = new TypewriterLabel();
    m_greeting->setWordWrap(true);
    QPalette greetingPalette = m_greeting->palette();
    greetingPalette.setColor(QPalette::WindowText, QColor::fromRgb(greetingColor));
    m_greeting->setPalette(greetingPalette);
    bubbleColumn->addWidget(m_greeting);
    m_ask = new QLabel();
    m_ask->setTextFormat(Qt::PlainText);
    m_ask->setWordWrap(true);
    QPalette askPalette = m_ask->palette();
    askPalette.setColor(QPalette::WindowText, QColor(0x37, 0x47, 0x4F));
    m_ask->setPalette(askPalette);
    bubbleColumn->addWidget(m_ask);
    m_signature = new QLabel();
    m_signature->setTextFormat(Qt::PlainText);
    QPalette signaturePalette = m_signature->palette();
    signaturePalette.setColor(QPalette::WindowText, QColor(0x75, 0x75, 0x75));
    m_signature->setPalette(signaturePalette);
    bubbleColumn->addWidget(m_signature);
    top->addWidget(m_bubble, 1);
    column->addLayout(top);
    column->addSpacing(0); // sized in applyScale()

    const struct
    {
        const char *icon;
        bool emergency;
    } options[] = {
        {"person_add", false},
        {"login", false},
        {"bug_report", false},
        {"phone_in_talk", true},
    };
    for (int i = 0; i < 4; ++i) {
        auto *option = new TovikOptionButton(QString::fromLatin1(options[i].icon),
                                             options[i].emergency, scale);
        connect(option, &QAbstractButton::clicked, this,
                [this, i] { choose(static_cast<Option>(i)); });
        column->addWidget(option);
        m_options.append(option);
    }

    applyScale();
    retranslate();
    buildEntrance();
}

void TovikWelcome::setScale(qreal scale)
{
    if (qFuzzyCompare(scale, m_scale))
        return;
    m_scale = scale;
    applyScale();
}

void TovikWelcome::applyScale()
{
    const auto px = [this](qreal base) { return int(std::lround(base * m_scale)); };
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->setSpacing(px(10));
    // The gap between the assistant row and the first option.
    if (QLayoutItem *gap = column->itemAt(1); gap && gap->spacerItem())
        gap->spacerItem()->changeSize(0, px(10));
    static_cast<QHBoxLayout *>(column->itemAt(0)->layout())->setSpacing(px(12));
    m_mascot->setScale(m_scale);
    m_bubble->setRadius(18.0 * m_scale);
    m_bubble->layout()->setContentsMargins(px(16), px(14), px(16), px(14));
    m_bubble->layout()->setSpacing(px(6));
    m_greeting->setFont(Theme::font(m_scale * 18.0 / 14.0, QFont::Bold));
    m_ask->setFont(Theme::font(m_scale * 15.0 / 14.0));
    QFont signature = Theme::font(m_scale * 12.0 / 14.0);
    signature.setItalic(true);
    m_signature->setFont(signature);
    for (TovikOptionButton *option : m_options)
        option->setScale(m_scale);
    column->invalidate();
}

TovikWelcome::Greeting TovikWelcome::greetingFor(int hour)
{
    if (hour >= 5 && hour < 12)
        return Greeting::Morning;
    if (hour >= 12 && hour < 18)
        return Greeting::Day;
    if (hour >= 18 && hour < 22)
        return Greeting::Evening;
    return Greeting::Night;
}

QString TovikWelcome::timeGreeting(const AppLocalizations &texts, int hour)
{
    switch (greetingFor(hour)) {
    case Greeting::Morning:
        return texts.tovikWelcomeMorning();
    case Greeting::Day:
        return texts.tovikWelcomeDay();
    case Greeting::Evening:
        return texts.tovikWelcomeEvening();
    case Greeting::Night:
        break;
    }
    return texts.tovikWelcomeNight();
}

QString TovikWelcome::greetingLine(const AppLocalizations &texts, int hour)
{
    return timeGreeting(texts, hour) + QStringLiteral(", ") + texts.tovikWelcomeVisitor()
           + QStringLiteral("!");
}

std::chrono::milliseconds TovikWelcome::typingInterval(const QString &line)
{
    const qsizetype units = std::max<qsizetype>(1, line.size());
    return std::chrono::milliseconds(std::clamp<qint64>(2000 / units, 30, 120));
}

QByteArray TovikWelcome::encodeQueryComponent(const QString &text)
{
    // toPercentEncoding keeps letters, digits and "-._~" and writes upper-case escapes of the
    // UTF-8 bytes; the marks "!*'()" stay as well, and the blank becomes "+".
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()"));
    encoded.replace("%20", "+");
    return encoded;
}

QUrl TovikWelcome::callLink(const QString &phone)
{
    return QUrl::fromEncoded("tel:" + QUrl::toPercentEncoding(phone, "+"), QUrl::StrictMode);
}

QUrl TovikWelcome::smsLink(const QString &phone, const QString &body)
{
    return QUrl::fromEncoded("sms:" + QUrl::toPercentEncoding(phone, "+")
                                 + "?body=" + encodeQueryComponent(body),
                             QUrl::StrictMode);
}

void TovikWelcome::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_greeting->setFullText(greetingLine(*texts, m_hour));
    m_ask->setText(texts->tovikWelcomeAsk());
    m_signature->setText(QStringLiteral("— ") + texts->tovikWelcomeMascotName());
    m_options.at(BecomeMember)->setLabel(texts->tovikWelcomeBecomeMember());
    m_options.at(Login)->setLabel(texts->tovikWelcomeLogin());
    m_options.at(Problem)->setLabel(texts->tovikWelcomeProblem());
    m_options.at(Emergency)->setLabel(texts->tovikWelcomeEmergency());
}

void TovikWelcome::buildEntrance()
{
    using std::chrono::milliseconds;
    // Runs once per panel: a later rescale or language switch changes texts and sizes only.
    Animations::slideIn(m_mascot, QPointF(1.6, 0.0), mascotSlide, milliseconds(0),
                        QEasingCurve::OutCubic);
    Animations::fadeIn(m_bubble, bubbleFade, bubbleDelay);
    m_greeting->start(typingInterval(m_greeting->fullText()));
    for (int i = 0; i < m_options.size(); ++i) {
        const milliseconds delay = optionsDelay + optionStagger * i;
        Animations::fadeIn(m_options.at(i), optionFade, delay);
        Animations::slideIn(m_options.at(i), QPointF(0.0, 0.25), optionSlide, delay,
                            QEasingCurve::OutQuad);
    }
}

void TovikWelcome::choose(Option option)
{
    if (option == Emergency)
        detach(showEmergencySheet(), "TOVIK");
    else
        Q_EMIT pageRequested(option);
}

QCoro::Task<> TovikWelcome::showEmergencySheet()
{
    Navigator *navigator = Navigator::of(this);
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!navigator || !texts)
        co_return;
    const QString phone = AppSettings::instance().phoneNumber();
    const QString smsBody = texts->tovikWelcomeSmsBody();
    auto *sheet = new TovikEmergencySheet(AppSettings::instance().phoneNumberDisplay());
    auto chosen = std::make_shared<TovikEmergencySheet::Action>(TovikEmergencySheet::Action::None);
    connect(sheet, &QDialog::finished, sheet, [chosen, sheet] { *chosen = sheet->chosenAction(); });
    navigator->showDialog(sheet, DialogOptions{true, DialogPlacement::BottomSheet});
    co_await dialogResult(sheet);
    // The sheet has closed; the link goes to the system whatever became of the panel.
    switch (*chosen) {
    case TovikEmergencySheet::Action::Call:
        co_await tovikOpenLink(callLink(phone));
        break;
    case TovikEmergencySheet::Action::Sms:
        co_await tovikOpenLink(smsLink(phone, smsBody));
        break;
    case TovikEmergencySheet::Action::None:
        break;
    }
}
