#include "widgets/assistant/tovik_login_coach.h"

#include "l10n/app_localizations.h"
#include "services/core/phone_dialer.h"
#include "utils/app_timer.h"
#include "widgets/assistant/crossfade_icon_badge.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {
constexpr auto kCoachIdleReveal = 8s;
constexpr int kCoachMascotDiameter = 64;
const QColor kCoachBrandDarkBlue(0x0D, 0x47, 0xA1);
const QColor kCoachAmber(0xFF, 0xC1, 0x07);
const QColor kCoachLightGreen(0x8B, 0xC3, 0x4A);

QLabel *coachWhiteLabel(QWidget *parent, qreal scale, QFont::Weight weight)
{
    QLabel *label = PlainText::label(QString(), parent);
    label->setWordWrap(true);
    label->setFont(Theme::font(scale, weight));
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

// One line of the forgot panel: an icon in its colour, then the text.
QLabel *coachInfoLine(QVBoxLayout *column, QWidget *parent, const QString &icon,
                      const QColor &color)
{
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    auto *glyph = new QLabel(parent);
    glyph->setPixmap(MaterialIcons::pixmap(icon, color, 20, parent->devicePixelRatioF()));
    glyph->setFixedSize(20, 20);
    QLabel *text = coachWhiteLabel(parent, 13.0 / 14.0, QFont::Normal);
    text->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    column->addLayout(row);
    return text;
}
} // namespace

TovikLoginCoach::TovikLoginCoach(const QString &phone, QWidget *parent)
    : QWidget(parent)
    , m_phone(phone)
{
    setObjectName(QStringLiteral("TovikLoginCoach"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The mascot and its speech bubble.
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    m_mascot = new CrossfadeIconBadge(kCoachMascotDiameter, 250ms, this);
    m_mascot->setCircle(QColor(255, 255, 255, 46), QColor(255, 255, 255, 90), 2.0);
    row->addWidget(m_mascot, 0, Qt::AlignTop);

    m_bubble = new RoundedPanel(this);
    m_bubble->setFill(Qt::white);
    // The nearly square corner points at the mascot.
    m_bubble->setCornerRadii(4, 16, 16, 16);
    m_bubble->setShadow(true);
    auto *bubbleColumn = new QVBoxLayout(m_bubble);
    bubbleColumn->setContentsMargins(14, 12, 17, 15);
    bubbleColumn->setSpacing(6);
    m_welcome = PlainText::label(QString(), m_bubble);
    m_welcome->setWordWrap(true);
    m_welcome->setFont(Theme::font(15.0 / 14.0, QFont::DemiBold));
    m_welcome->setStyleSheet(QStringLiteral("color: %1;").arg(kCoachBrandDarkBlue.name()));
    m_message = PlainText::label(QString(), m_bubble);
    m_message->setObjectName(QStringLiteral("CoachMessage"));
    m_message->setWordWrap(true);
    m_message->setFont(Theme::font(14.0 / 14.0));
    m_message->setStyleSheet(QStringLiteral("color: #263238;"));
    m_signature = PlainText::label(QStringLiteral("— Tovik"), m_bubble);
    QFont signatureFont = Theme::font(11.0 / 14.0);
    signatureFont.setItalic(true);
    m_signature->setFont(signatureFont);
    m_signature->setStyleSheet(QStringLiteral("color: #757575;"));
    bubbleColumn->addWidget(m_welcome);
    bubbleColumn->addWidget(m_message);
    bubbleColumn->addWidget(m_signature);
    row->addWidget(m_bubble, 1);
    column->addLayout(row);

    // The forgot-number panel: hidden until revealed, folded until its header is tapped.
    m_forgotPanel = new RoundedPanel(this);
    m_forgotPanel->setObjectName(QStringLiteral("CoachForgotPanel"));
    m_forgotPanel->setFill(QColor(255, 255, 255, 14));
    m_forgotPanel->setBorder(QColor(255, 255, 255, 64));
    m_forgotPanel->setRadius(14);
    auto *panelColumn = new QVBoxLayout(m_forgotPanel);
    panelColumn->setContentsMargins(4, 4, 4, 4);
    panelColumn->setSpacing(0);

    m_forgotHeader = new RoundedPanel(m_forgotPanel);
    m_forgotHeader->setFill(Qt::transparent);
    m_forgotHeader->setRadius(12);
    m_forgotHeader->setClickable(true);
    auto *headerRow = new QHBoxLayout(m_forgotHeader);
    headerRow->setContentsMargins(10, 10, 10, 10);
    headerRow->setSpacing(8);
    auto *thinking = new QLabel(QStringLiteral("🤔"), m_forgotHeader);
    thinking->setFont(Theme::font(18.0 / 14.0));
    m_forgotTitle = coachWhiteLabel(m_forgotHeader, 1.0, QFont::Bold);
    m_chevron = new QLabel(m_forgotHeader);
    m_chevron->setFixedSize(24, 24);
    headerRow->addWidget(thinking);
    headerRow->addWidget(m_forgotTitle, 1);
    headerRow->addWidget(m_chevron);
    panelColumn->addWidget(m_forgotHeader);

    // The chevron turns half a turn while the details are unfolded.
    m_chevronTurn = new QVariantAnimation(this);
    m_chevronTurn->setDuration(250);
    auto paintChevron = [this](qreal degrees) {
        QPixmap base = MaterialIcons::pixmap(QStringLiteral("expand_more"), Qt::white, 24,
                                             devicePixelRatioF());
        m_chevron->setPixmap(
            base.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation));
    };
    connect(m_chevronTurn, &QVariantAnimation::valueChanged, this,
            [paintChevron](const QVariant &value) { paintChevron(value.toReal()); });
    paintChevron(0);

    m_forgotDetails = new QWidget(m_forgotPanel);
    m_forgotDetails->setObjectName(QStringLiteral("CoachForgotDetails"));
    auto *details = new QVBoxLayout(m_forgotDetails);
    details->setContentsMargins(10, 0, 10, 10);
    details->setSpacing(10);
    m_noSms = coachInfoLine(details, m_forgotDetails, QStringLiteral("mobile_off"), kCoachAmber);
    m_onlyWay =
        coachInfoLine(details, m_forgotDetails, QStringLiteral("handshake"), kCoachLightGreen);
    m_contactUs = coachWhiteLabel(m_forgotDetails, 13.0 / 14.0, QFont::Medium);
    details->addWidget(m_contactUs);

    m_phoneAction = new RoundedPanel(m_forgotDetails);
    m_phoneAction->setObjectName(QStringLiteral("CoachPhoneAction"));
    m_phoneAction->setFill(QColor::fromRgba(Theme::onBrandPanel));
    m_phoneAction->setRadius(12);
    m_phoneAction->setClickable(true);
    m_phoneAction->setAccessibleName(m_phone);
    auto *phoneRow = new QHBoxLayout(m_phoneAction);
    phoneRow->setContentsMargins(12, 10, 12, 10);
    phoneRow->setSpacing(10);
    auto *phoneIcon = new QLabel(m_phoneAction);
    phoneIcon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("phone_in_talk"), Qt::white, 22, devicePixelRatioF()));
    QLabel *number = coachWhiteLabel(m_phoneAction, 15.0 / 14.0, QFont::Bold);
    number->setWordWrap(false);
    number->setText(m_phone);
    auto *chevronRight = new QLabel(m_phoneAction);
    chevronRight->setPixmap(MaterialIcons::pixmap(QStringLiteral("chevron_right"), Qt::white, 22,
                                                  devicePixelRatioF(),
                                                  layoutDirection() == Qt::RightToLeft));
    phoneRow->addWidget(phoneIcon);
    phoneRow->addWidget(number, 1);
    phoneRow->addWidget(chevronRight);
    details->addWidget(m_phoneAction);
    panelColumn->addWidget(m_forgotDetails);
    m_forgotDetails->hide();
    // Its room is kept from the start: revealed after the idle time, it must not push the form
    // down under the pointer.
    QSizePolicy keepRoom = m_forgotPanel->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_forgotPanel->setSizePolicy(keepRoom);
    m_forgotPanel->hide();
    column->addWidget(m_forgotPanel);

    connect(m_forgotHeader, &RoundedPanel::clicked, this, &TovikLoginCoach::toggleForgotDetails);
    connect(m_phoneAction, &RoundedPanel::clicked, this, &TovikLoginCoach::callAssociation);

    m_idleTimer = AppTimer::create(this);
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer, &AppTimer::timeout, this, [this] {
        if (StillShown(this))
            revealForgotPanel();
    });

    retranslate();
    scheduleIdleReveal();
}

void TovikLoginCoach::setInputs(const Inputs &inputs)
{
    const Inputs previous = m_inputs;
    m_inputs = inputs;
    if (inputs.digitCount != previous.digitCount)
        scheduleIdleReveal();
    if (inputs.errorMessage && !previous.errorMessage)
        revealForgotPanel();
    refresh();
}

void TovikLoginCoach::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_welcome->setText(texts->tovikLoginWelcome());
    m_forgotTitle->setText(texts->tovikLoginForgotHeader());
    m_forgotHeader->setAccessibleName(texts->tovikLoginForgotHeader());
    m_noSms->setText(texts->tovikLoginNoSms());
    m_onlyWay->setText(texts->tovikLoginOnlyWay());
    m_contactUs->setText(texts->tovikLoginContactUs());
    // A language switch is no change of the message: no fade.
    m_message->setText(currentMessage(texts));
    refresh();
}

QString TovikLoginCoach::message() const
{
    return m_message->text();
}

QString TovikLoginCoach::mascotIcon() const
{
    return m_mascot->iconName();
}

void TovikLoginCoach::toggleForgotDetails()
{
    m_forgotExpanded = !m_forgotExpanded;
    m_chevronTurn->stop();
    m_chevronTurn->setStartValue(m_forgotExpanded ? 0.0 : 180.0);
    m_chevronTurn->setEndValue(m_forgotExpanded ? 180.0 : 0.0);
    m_chevronTurn->setDuration(Animations::enabled() ? 250 : 0);
    m_chevronTurn->start();
    m_forgotDetails->setVisible(m_forgotExpanded);
    if (m_forgotExpanded)
        Animations::fadeIn(m_forgotDetails, 300ms);
}

void TovikLoginCoach::callAssociation()
{
    PhoneDialer::call(m_phone);
}

void TovikLoginCoach::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_entered)
        return;
    m_entered = true;
    Animations::slideIn(m_mascot, QPointF(-0.6, 0), 600ms, 0ms, QEasingCurve::OutCubic);
    Animations::fadeIn(m_mascot, 400ms);
    Animations::fadeIn(m_bubble, 400ms, 250ms);
}

QString TovikLoginCoach::currentMessage(const AppLocalizations *texts) const
{
    if (!texts)
        return QString();
    if (m_inputs.isLoading)
        return texts->tovikLoginLoading();
    if (m_inputs.foundName && !m_inputs.foundName->isEmpty())
        return texts->tovikLoginFoundNamed(*m_inputs.foundName);
    if (m_inputs.foundName)
        return texts->tovikLoginFoundPlain();
    if (m_inputs.errorMessage)
        return texts->tovikLoginError();
    if (m_inputs.digitCount == 5)
        return texts->tovikLoginReady();
    if (m_inputs.digitCount <= 0)
        return texts->tovikLoginAsk();
    return texts->tovikLoginProgress();
}

QString TovikLoginCoach::currentMascotIcon() const
{
    if (m_inputs.isLoading)
        return QStringLiteral("search");
    if (m_inputs.foundName)
        return QStringLiteral("celebration");
    if (m_inputs.errorMessage)
        return QStringLiteral("sentiment_dissatisfied");
    if (m_inputs.digitCount == 5)
        return QStringLiteral("thumb_up_off_alt");
    return QStringLiteral("accessible_forward");
}

void TovikLoginCoach::scheduleIdleReveal()
{
    m_idleTimer->stop();
    if (m_inputs.digitCount <= 0)
        m_idleTimer->start(kCoachIdleReveal);
}

void TovikLoginCoach::revealForgotPanel()
{
    if (m_forgotRevealed)
        return;
    m_forgotRevealed = true;
    m_forgotPanel->show();
    Animations::fadeIn(m_forgotPanel, 400ms);
    Animations::slideIn(m_forgotPanel, QPointF(0, 0.2), 400ms, 0ms, QEasingCurve::OutCubic);
}

void TovikLoginCoach::refresh()
{
    m_mascot->setIcon(currentMascotIcon(), Qt::white);
    const QString text = currentMessage(AppLocalizations::of(this));
    if (text != m_message->text()) {
        m_message->setText(text);
        Animations::fadeIn(m_message, 300ms);
    }
}
