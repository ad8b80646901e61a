#include "widgets/signin/approval_waiting_dialog.h"

#include "l10n/app_localizations.h"
#include "services/api/login_api.h"
#include "services/core/logger_service.h"
#include "services/core/phone_dialer.h"
#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "widgets/assistant/crossfade_icon_badge.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
constexpr int kApprovalMaxWidth = 460;
constexpr int kApprovalAssistantDiameter = 64;
constexpr qreal kApprovalRadius = 24.0;
const QColor kApprovalAmber(0xFF, 0xC1, 0x07);
const QColor kApprovalLightGreen(0x8B, 0xC3, 0x4A);

QLabel *approvalBubbleLabel(QWidget *parent)
{
    QLabel *label = PlainText::label(QString(), parent);
    label->setWordWrap(true);
    label->setFont(Theme::font(14.0 / 14.0));
    label->setStyleSheet(QStringLiteral("color: #263238;"));
    return label;
}

QString approvalLightButtonStyle(bool outlined)
{
    return QStringLiteral("QPushButton { color: white; background: transparent; border: %1; "
                          "border-radius: 20px; min-height: 22px; padding: 9px 18px; }"
                          "QPushButton:hover, QPushButton:focus { background: "
                          "rgba(255,255,255,0.12); }")
        .arg(outlined ? QStringLiteral("1px solid rgba(255,255,255,0.7)") : QStringLiteral("none"));
}
} // namespace

ApprovalWaitingDialog::ApprovalWaitingDialog(QString requestToken, QString memberName,
                                             QString phone, Callbacks callbacks, QWidget *parent)
    : AppDialog(parent)
    , m_requestToken(std::move(requestToken))
    , m_memberName(std::move(memberName))
    , m_phone(std::move(phone))
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("ApprovalWaitingDialog"));
    setMaximumWidth(kApprovalMaxWidth);
    setContentsMargins(20, 12, 20, 20);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Top bar: only the close button, at the end.
    auto *top = new QHBoxLayout();
    top->addStretch();
    m_close = MaterialIcons::toolButton(QStringLiteral("close"), QString(), Qt::white, this);
    m_close->setObjectName(QStringLiteral("ApprovalCloseButton"));
    top->addWidget(m_close);
    column->addLayout(top);

    // The assistant and its speech bubble.
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    m_assistant = new CrossfadeIconBadge(kApprovalAssistantDiameter, 300ms, this);
    m_assistant->setCircle(QColor(255, 255, 255, 46), QColor(255, 255, 255, 100), 2.0);
    row->addWidget(m_assistant, 0, Qt::AlignTop);
    m_bubble = new RoundedPanel(this);
    m_bubble->setFill(Qt::white);
    m_bubble->setCornerRadii(4, 16, 16, 16);
    m_bubble->setShadow(true);
    auto *bubble = new QVBoxLayout(m_bubble);
    bubble->setContentsMargins(14, 12, 17, 15);
    bubble->setSpacing(6);
    m_greeting = approvalBubbleLabel(m_bubble);
    m_greeting->setFont(Theme::font(15.0 / 14.0, QFont::DemiBold));
    m_greeting->setStyleSheet(QStringLiteral("color: #0D47A1;"));
    m_body1 = approvalBubbleLabel(m_bubble);
    m_body2 = approvalBubbleLabel(m_bubble);
    auto *signature = PlainText::label(QStringLiteral("— Tovik"), m_bubble);
    QFont signatureFont = Theme::font(11.0 / 14.0);
    signatureFont.setItalic(true);
    signature->setFont(signatureFont);
    signature->setStyleSheet(QStringLiteral("color: #757575;"));
    bubble->addWidget(m_greeting);
    bubble->addWidget(m_body1);
    bubble->addWidget(m_body2);
    bubble->addWidget(signature);
    row->addWidget(m_bubble, 1);
    column->addLayout(row);

    // The explanation, hanging under the speech bubble.
    auto *explainRow = new QHBoxLayout();
    explainRow->setContentsMargins(kApprovalAssistantDiameter + 10, 0, 0, 0);
    m_explain = new RoundedPanel(this);
    m_explain->setObjectName(QStringLiteral("ApprovalExplanation"));
    m_explain->setFill(QColor(0xFF, 0xC1, 0x07, 46));
    m_explain->setBorder(QColor(0xFF, 0xC1, 0x07, 128));
    m_explain->setRadius(14);
    auto *explainLayout = new QVBoxLayout(m_explain);
    explainLayout->setContentsMargins(12, 10, 12, 10);
    m_explainText = PlainText::label(QString(), m_explain);
    m_explainText->setWordWrap(true);
    m_explainText->setFont(Theme::font(13.0 / 14.0));
    m_explainText->setStyleSheet(QStringLiteral("color: white;"));
    explainLayout->addWidget(m_explainText);
    explainRow->addWidget(m_explain);
    m_explain->hide();
    column->addLayout(explainRow);

    // The countdown while waiting.
    m_countdown = new QWidget(this);
    m_countdown->setObjectName(QStringLiteral("ApprovalCountdown"));
    auto *countdown = new QVBoxLayout(m_countdown);
    countdown->setContentsMargins(0, 4, 0, 0);
    countdown->setSpacing(8);
    auto *timeRow = new QHBoxLayout();
    timeRow->setSpacing(8);
    timeRow->addStretch();
    m_timerIcon = new QLabel(m_countdown);
    m_timerIcon->setFixedSize(22, 22);
    m_time = new QLabel(m_countdown);
    QFont timeFont(QStringLiteral("monospace"));
    timeFont.setStyleHint(QFont::Monospace);
    timeFont.setPixelSize(22);
    timeFont.setBold(true);
    m_time->setFont(timeFont);
    timeRow->addWidget(m_timerIcon);
    timeRow->addWidget(m_time);
    timeRow->addStretch();
    countdown->addLayout(timeRow);
    m_bar = new QProgressBar(m_countdown);
    m_bar->setRange(0, requestSeconds);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(4);
    countdown->addWidget(m_bar);
    column->addWidget(m_countdown);

    // The actions after a resolution.
    m_actions = new QWidget(this);
    auto *actions = new QVBoxLayout(m_actions);
    actions->setContentsMargins(0, 4, 0, 0);
    actions->setSpacing(8);
    m_callCard = new RoundedPanel(m_actions);
    m_callCard->setObjectName(QStringLiteral("ApprovalCallCard"));
    m_callCard->setFill(QColor::fromRgba(Theme::onBrandPanel));
    m_callCard->setBorder(QColor(255, 255, 255, 90));
    m_callCard->setRadius(14);
    m_callCard->setClickable(true);
    auto *card = new QHBoxLayout(m_callCard);
    card->setContentsMargins(14, 12, 14, 12);
    card->setSpacing(12);
    auto *phoneIcon = new QLabel(m_callCard);
    phoneIcon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("phone"), Qt::white, 24, devicePixelRatioF()));
    auto *cardText = new QVBoxLayout();
    cardText->setSpacing(2);
    m_callUs = PlainText::label(QString(), m_callCard);
    m_callUs->setFont(Theme::font(15.0 / 14.0, QFont::Bold));
    m_callUs->setStyleSheet(QStringLiteral("color: white;"));
    auto *number = PlainText::label(m_phone, m_callCard);
    QFont numberFont = Theme::font(12.0 / 14.0);
    numberFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    number->setFont(numberFont);
    number->setStyleSheet(QStringLiteral("color: white;"));
    cardText->addWidget(m_callUs);
    cardText->addWidget(number);
    auto *chevron = new QLabel(m_callCard);
    chevron->setPixmap(MaterialIcons::pixmap(QStringLiteral("chevron_right"), Qt::white, 24,
                                             devicePixelRatioF(),
                                             layoutDirection() == Qt::RightToLeft));
    card->addWidget(phoneIcon);
    card->addLayout(cardText, 1);
    card->addWidget(chevron);
    actions->addWidget(m_callCard);
    m_retry = new QPushButton(m_actions);
    m_retry->setObjectName(QStringLiteral("ApprovalRetryButton"));
    m_retry->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), Qt::white, 20));
    m_retry->setStyleSheet(approvalLightButtonStyle(true));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setFont(Theme::font(1.0, QFont::Medium));
    actions->addWidget(m_retry);
    m_closeText = new QPushButton(m_actions);
    m_closeText->setObjectName(QStringLiteral("ApprovalCloseTextButton"));
    m_closeText->setStyleSheet(approvalLightButtonStyle(false));
    m_closeText->setCursor(Qt::PointingHandCursor);
    m_closeText->setFont(Theme::font(1.0, QFont::Medium));
    actions->addWidget(m_closeText);
    m_actions->hide();
    column->addWidget(m_actions);

    connect(m_close, &QToolButton::clicked, this, &ApprovalWaitingDialog::closeByButton);
    connect(m_callCard, &RoundedPanel::clicked, this, &ApprovalWaitingDialog::callAssociation);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_status == Status::Expired && m_callbacks.onExpired)
            m_callbacks.onExpired();
    });
    connect(m_closeText, &QPushButton::clicked, this, [this] {
        if (m_status == Status::Denied && m_callbacks.onRejected)
            m_callbacks.onRejected();
        else if (m_status == Status::Expired && m_callbacks.onExpired)
            m_callbacks.onExpired();
    });
    // However the dialog closes, nothing of it keeps running.
    connect(this, &QDialog::finished, this, &ApprovalWaitingDialog::stopTimers);

    m_pollTimer = AppTimer::create(this);
    connect(m_pollTimer, &AppTimer::timeout, this, &ApprovalWaitingDialog::checkStatus);
    m_countdownTimer = AppTimer::create(this);
    connect(m_countdownTimer, &AppTimer::timeout, this, &ApprovalWaitingDialog::countdownTick);
    m_explainTimer = AppTimer::create(this);
    m_explainTimer->setSingleShot(true);
    connect(m_explainTimer, &AppTimer::timeout, this, [this] {
        if (!StillShown(this) || m_status != Status::Waiting)
            return;
        m_showExplain = true;
        refresh();
        Animations::fadeIn(m_explain, 400ms);
        Animations::slideIn(m_explain, QPointF(0, 0.2), 400ms, 0ms, QEasingCurve::OutCubic);
    });
    m_checkLimitTimer = AppTimer::create(this);
    m_checkLimitTimer->setSingleShot(true);
    connect(m_checkLimitTimer, &AppTimer::timeout, this, [this] {
        if (!m_checkInFlight)
            return;
        // Give the check up; its late answer is dropped and the next tick asks again.
        m_checkInFlight = false;
        ++m_checkGeneration;
        LoggerService::instance().warning(QStringLiteral("Approval check timed out"),
                                          QStringLiteral("LOGIN"));
    });

    m_pollTimer->start(pollInterval);
    m_countdownTimer->start(1s);
    m_explainTimer->start(explainDelay);

    retranslate();
}

void ApprovalWaitingDialog::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    MaterialIcons::setToolTip(m_close, texts->tovikApprovalCancel());
    setAccessibleName(texts->approvalDialogName());
    m_time->setAccessibleName(texts->approvalTimeLeft());
    m_bar->setAccessibleName(texts->approvalTimeLeft());
    m_explainText->setText(texts->tovikApprovalMonthlyExplain());
    m_callUs->setText(texts->tovikApprovalCallUs());
    m_callCard->setAccessibleName(texts->tovikApprovalCallUs() + QLatin1Char(' ') + m_phone);
    m_retry->setText(texts->tovikApprovalRetry());
    m_closeText->setText(texts->tovikApprovalClose());
    refresh();
}

QString ApprovalWaitingDialog::greeting() const
{
    return m_greeting->isHidden() ? QString() : m_greeting->text();
}

QStringList ApprovalWaitingDialog::bodyLines() const
{
    QStringList lines;
    for (QLabel *label : {m_body1, m_body2}) {
        if (!label->isHidden())
            lines.append(label->text());
    }
    return lines;
}

QString ApprovalWaitingDialog::countdownText() const
{
    return m_countdown->isHidden() ? QString() : m_time->text();
}

QString ApprovalWaitingDialog::assistantIcon() const
{
    return m_assistant->iconName();
}

bool ApprovalWaitingDialog::isCountdownAmber() const
{
    return m_secondsLeft < 60;
}

QString ApprovalWaitingDialog::formatTime(int seconds)
{
    const int clamped = std::max(0, seconds);
    return QStringLiteral("%1:%2")
        .arg(clamped / 60, 2, 10, QLatin1Char('0'))
        .arg(clamped % 60, 2, 10, QLatin1Char('0'));
}

void ApprovalWaitingDialog::closeByButton()
{
    stopTimers();
    reject();
}

void ApprovalWaitingDialog::callAssociation()
{
    PhoneDialer::call(m_phone);
}

void ApprovalWaitingDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), kApprovalRadius, kApprovalRadius);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, QColor(0x0D, 0x47, 0xA1));
    gradient.setColorAt(1.0, QColor(0x19, 0x76, 0xD2));
    painter.fillPath(panel, gradient);
}

void ApprovalWaitingDialog::showEvent(QShowEvent *event)
{
    AppDialog::showEvent(event);
    if (m_entered)
        return;
    m_entered = true;
    Animations::slideIn(m_assistant, QPointF(-0.5, 0), 500ms, 0ms, QEasingCurve::OutCubic);
    Animations::fadeIn(m_assistant, 400ms);
    Animations::fadeIn(m_bubble, 400ms, 200ms);
}

void ApprovalWaitingDialog::checkStatus()
{
    // A tick while the previous check is still out is skipped: checks never pile up on a
    // slow server.
    if (m_status != Status::Waiting || m_checkInFlight)
        return;
    m_checkInFlight = true;
    const quint64 generation = ++m_checkGeneration;
    m_checkLimitTimer->start(checkLimit);
    detach(runCheck(generation), "LOGIN");
}

QCoro::Task<> ApprovalWaitingDialog::runCheck(quint64 generation)
{
    StillShown shown(this);
    const QString token = m_requestToken;
    // A failed check changes nothing (the service logged it); the countdown bounds the wait.
    const ServiceAnswer<ApprovalStatus> answer = co_await checkApproval(token);
    if (!shown || generation != m_checkGeneration)
        co_return;
    m_checkInFlight = false;
    m_checkLimitTimer->stop();
    if (m_status != Status::Waiting)
        co_return;
    if (!answer)
        co_return;
    switch (answer->state) {
    case ApprovalStatus::State::Approved:
        resolve(Status::Approved, &answer->result);
        break;
    case ApprovalStatus::State::Denied:
        resolve(Status::Denied);
        break;
    case ApprovalStatus::State::Expired:
        resolve(Status::Expired);
        break;
    case ApprovalStatus::State::Waiting:
        break;
    }
}

void ApprovalWaitingDialog::resolve(Status status, const LoginAnswer *result)
{
    stopTimers();
    m_status = status;
    refresh();
    if (status == Status::Approved && result) {
        AppTimer::singleShot(approvedPause, this, [this, result = *result] {
            if (StillShown(this) && m_callbacks.onApproved)
                m_callbacks.onApproved(result);
        });
    }
}

void ApprovalWaitingDialog::countdownTick()
{
    if (!StillShown(this))
        return;
    --m_secondsLeft;
    if (m_secondsLeft <= 0 && m_status == Status::Waiting)
        resolve(Status::Expired);
    else
        refresh();
}

void ApprovalWaitingDialog::stopTimers()
{
    m_pollTimer->stop();
    m_countdownTimer->stop();
    m_explainTimer->stop();
    m_checkLimitTimer->stop();
    // An answer still on its way is dropped.
    m_checkInFlight = false;
    ++m_checkGeneration;
}

void ApprovalWaitingDialog::refresh()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    const bool waiting = m_status == Status::Waiting;

    const QString firstName = m_memberName.trimmed().split(QLatin1Char(' ')).value(0);
    m_greeting->setText(firstName.isEmpty() ? texts->tovikApprovalGreetingNoName()
                                            : texts->tovikApprovalGreeting(firstName));
    m_greeting->setVisible(waiting);

    QString icon;
    QColor color = Qt::white;
    QString first;
    QString second;
    switch (m_status) {
    case Status::Waiting:
        icon = QStringLiteral("accessible_forward");
        first = texts->tovikApprovalGladToSeeYou();
        second = texts->tovikApprovalCheckingForSafety();
        break;
    case Status::Approved:
        icon = QStringLiteral("celebration");
        color = kApprovalLightGreen;
        first = texts->tovikApprovalSuccess();
        break;
    case Status::Denied:
        icon = QStringLiteral("sentiment_dissatisfied");
        color = kApprovalAmber;
        first = texts->tovikApprovalDenied();
        second = texts->tovikApprovalDeniedHelp();
        break;
    case Status::Expired:
        icon = QStringLiteral("access_time");
        color = kApprovalAmber;
        first = texts->tovikApprovalExpired();
        second = texts->tovikApprovalExpiredHelp();
        break;
    }
    m_assistant->setIcon(icon, color);
    m_body1->setText(first);
    m_body2->setText(second);
    m_body2->setVisible(!second.isEmpty());

    m_explain->setVisible(waiting && m_showExplain);

    m_countdown->setVisible(waiting);
    const QColor countdownColor = isCountdownAmber() ? kApprovalAmber : QColor(Qt::white);
    if (countdownColor != m_countdownColor) {
        // Restyled only when the colour turns, not at every second.
        m_countdownColor = countdownColor;
        m_timerIcon->setPixmap(MaterialIcons::pixmap(QStringLiteral("timer"), countdownColor, 22,
                                                     devicePixelRatioF()));
        m_time->setStyleSheet(QStringLiteral("color: %1;").arg(countdownColor.name()));
        m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,0.18); "
                                            "border: none; border-radius: 2px; }"
                                            "QProgressBar::chunk { background: %1; "
                                            "border-radius: 2px; }")
                                 .arg(countdownColor.name()));
    }
    m_time->setText(formatTime(m_secondsLeft));
    m_bar->setValue(std::clamp(m_secondsLeft, 0, requestSeconds));

    const bool resolvedWithActions = m_status == Status::Denied || m_status == Status::Expired;
    m_actions->setVisible(resolvedWithActions);
    m_retry->setVisible(m_status == Status::Expired);
}
