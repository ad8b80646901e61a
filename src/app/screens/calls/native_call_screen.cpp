#include "screens/calls/native_call_screen.h"

#include "l10n/app_localizations.h"
#include "utils/app_timer.h"
#include "widgets/calls/call_round_button.h"
#include "widgets/calls/pulsing_avatar.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr QRgb hangUpRed = 0xFFE53935;
constexpr QRgb acceptGreen = 0xFF43A047;
constexpr QRgb liveBlue = 0xFF1E88E5;

QLabel *whiteLabel(qreal scale, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(Theme::font(scale, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QColor translucentWhite()
{
    return {255, 255, 255, 56};
}

} // namespace

NativeCallScreen::NativeCallScreen(Settings settings, QWidget *parent)
    : Page(parent)
    , m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("NativeCallScreen"));
    build();
    if (isRingingFace()) {
        m_countdownTimer = AppTimer::create(this);
        connect(m_countdownTimer, &AppTimer::timeout, this, &NativeCallScreen::tick);
        m_countdownTimer->start(countdownStep);
    }
    m_ringingAvatar->setPulsing(true);
    m_activeAvatar->setPulsing(true);
    retranslate();
}

NativeCallScreen::~NativeCallScreen()
{
    stopCountdown();
}

void NativeCallScreen::setSettings(Settings settings)
{
    m_settings = std::move(settings);
    refresh();
}

bool NativeCallScreen::isCountdownRunning() const
{
    return m_countdownTimer && m_countdownTimer->isActive();
}

void NativeCallScreen::stopCountdown()
{
    if (m_countdownTimer)
        m_countdownTimer->stop();
}

PulsingAvatar *NativeCallScreen::avatar() const
{
    return isRingingFace() ? m_ringingAvatar : m_activeAvatar;
}

void NativeCallScreen::run(const std::function<void()> &action)
{
    // Absent actions make their buttons do nothing. A copy: the action may replace the
    // settings it lives in.
    if (const std::function<void()> copy = action)
        copy();
}

void NativeCallScreen::tick()
{
    if (StillShown::isClosed(this))
        return;
    m_countdown = std::max(0, m_countdown - 1);
    refresh();
    if (m_countdown > 0)
        return;
    stopCountdown();
    run(m_settings.onReject);
}

NativeCallScreen::Quality NativeCallScreen::quality(const AppLocalizations *texts,
                                                    const std::optional<QString> &word)
{
    const auto text = [texts](QString (AppLocalizations::*getter)() const) {
        return texts ? (texts->*getter)() : QString();
    };
    // Deep shades of the words' colours: the pill's white text reads on each.
    if (!word || *word == QLatin1String("good"))
        return {QStringLiteral("signal_cellular_alt"), QColor(0xFF1565C0),
                text(&AppLocalizations::connectionGood)};
    if (*word == QLatin1String("excellent"))
        return {QStringLiteral("signal_cellular_4_bar"), QColor(0xFF2E7D32),
                text(&AppLocalizations::connectionExcellent)};
    if (*word == QLatin1String("poor"))
        return {QStringLiteral("signal_cellular_null"), QColor(0xFFB34700),
                text(&AppLocalizations::connectionWeak)};
    if (*word == QLatin1String("disconnected"))
        return {QStringLiteral("signal_cellular_off"), QColor(0xFFC62828),
                text(&AppLocalizations::connectionLost)};
    return {QStringLiteral("signal_cellular_alt"), QColor(0xFF616161),
            text(&AppLocalizations::unknownValue)};
}

QString NativeCallScreen::formatDuration(std::chrono::seconds duration)
{
    const qint64 total = std::max<qint64>(0, duration.count());
    return QStringLiteral("%1:%2")
        .arg(total / 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

void NativeCallScreen::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_faces = new QStackedWidget(this);
    m_faces->addWidget(buildRingingFace());
    m_faces->addWidget(buildActiveFace());
    layout->addWidget(m_faces);
}

QWidget *NativeCallScreen::buildRingingFace()
{
    auto *face = new QWidget(this);
    auto *column = new QVBoxLayout(face);
    column->setContentsMargins(24, 48, 24, 48);
    column->addStretch(2);
    m_ringingAvatar = new PulsingAvatar(120, face);
    column->addWidget(m_ringingAvatar, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    m_ringingName = whiteLabel(2.0, QFont::Bold, face);
    m_ringingName->setObjectName(QStringLiteral("callerName"));
    column->addWidget(m_ringingName);
    column->addSpacing(8);

    auto *titleRow = new QHBoxLayout;
    titleRow->addStretch();
    m_videoSign = new QLabel(face);
    m_videoSign->setPixmap(MaterialIcons::pixmap(
        QStringLiteral("videocam"), QColor(255, 255, 255, 200), 22, devicePixelRatioF()));
    titleRow->addWidget(m_videoSign);
    m_title = whiteLabel(1.15, QFont::Normal, face);
    m_title->setWordWrap(false);
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    column->addLayout(titleRow);
    column->addSpacing(20);

    m_countdownPill = new Pill(QString(), face);
    m_countdownPill->setObjectName(QStringLiteral("countdown"));
    m_countdownPill->setIconName(QStringLiteral("timer"));
    m_countdownPill->setColors(translucentWhite(), Qt::white);
    column->addWidget(m_countdownPill, 0, Qt::AlignHCenter);
    column->addStretch(3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_reject = new CallRoundButton(72, face);
    m_reject->setObjectName(QStringLiteral("reject"));
    m_reject->setIconName(QStringLiteral("call_end"));
    m_reject->setColors(QColor(hangUpRed), Qt::white);
    connect(m_reject, &QAbstractButton::clicked, this, [this] { run(m_settings.onReject); });
    buttons->addWidget(m_reject);
    buttons->addSpacing(72);
    m_accept = new CallRoundButton(72, face);
    m_accept->setObjectName(QStringLiteral("accept"));
    m_accept->setIconName(QStringLiteral("call"));
    m_accept->setColors(QColor(acceptGreen), Qt::white);
    connect(m_accept, &QAbstractButton::clicked, this, [this] { run(m_settings.onAccept); });
    buttons->addWidget(m_accept);
    buttons->addStretch();
    column->addLayout(buttons);
    return face;
}

QWidget *NativeCallScreen::buildActiveFace()
{
    auto *face = new QWidget(this);
    auto *column = new QVBoxLayout(face);
    column->setContentsMargins(24, 40, 24, 48);
    m_quality = new Pill(QString(), face);
    m_quality->setObjectName(QStringLiteral("quality"));
    column->addWidget(m_quality, 0, Qt::AlignHCenter);
    column->addStretch(2);
    m_activeAvatar = new PulsingAvatar(110, face);
    column->addWidget(m_activeAvatar, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    m_activeName = whiteLabel(1.8, QFont::Bold, face);
    m_activeName->setObjectName(QStringLiteral("activeCallerName"));
    column->addWidget(m_activeName);
    column->addSpacing(8);
    m_duration = whiteLabel(1.3, QFont::Normal, face);
    m_duration->setObjectName(QStringLiteral("duration"));
    column->addWidget(m_duration);
    column->addStretch(3);

    auto *toggles = new QHBoxLayout;
    toggles->addStretch();
    m_speaker = new CallRoundButton(64, face);
    m_speaker->setObjectName(QStringLiteral("speaker"));
    connect(m_speaker, &QAbstractButton::clicked, this,
            [this] { run(m_settings.onToggleSpeaker); });
    toggles->addWidget(m_speaker);
    toggles->addSpacing(56);
    m_mute = new CallRoundButton(64, face);
    m_mute->setObjectName(QStringLiteral("mute"));
    connect(m_mute, &QAbstractButton::clicked, this, [this] { run(m_settings.onToggleMute); });
    toggles->addWidget(m_mute);
    toggles->addStretch();
    column->addLayout(toggles);
    column->addSpacing(36);

    m_end = new CallRoundButton(72, face);
    m_end->setObjectName(QStringLiteral("end"));
    m_end->setIconName(QStringLiteral("call_end"));
    m_end->setColors(QColor(hangUpRed), Qt::white);
    connect(m_end, &QAbstractButton::clicked, this, [this] { run(m_settings.onEndCall); });
    column->addWidget(m_end, 0, Qt::AlignHCenter);
    return face;
}

void NativeCallScreen::retranslate()
{
    refresh();
}

void NativeCallScreen::refresh()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    m_faces->setCurrentIndex(isRingingFace() ? 0 : 1);

    m_ringingName->setText(m_settings.callerName);
    m_videoSign->setVisible(m_settings.isVideo);
    if (texts) {
        m_title->setText(texts->incomingCallTitle());
        m_countdownPill->setText(texts->autoRejectIn(m_countdown));
        m_reject->setLabel(texts->rejectCall());
        m_accept->setLabel(texts->acceptCall());
        m_end->setLabel(texts->hangUp());
    }

    const Quality look = quality(texts, m_settings.networkQuality);
    m_quality->setText(look.text);
    m_quality->setIconName(look.icon);
    m_quality->setColors(look.color, Qt::white);
    m_activeName->setText(m_settings.callerName);
    m_duration->setVisible(m_settings.callDuration.has_value());
    m_duration->setText(m_settings.callDuration ? formatDuration(*m_settings.callDuration)
                                                : QString());

    const QColor blue(liveBlue);
    m_speaker->setIconName(m_settings.isSpeakerOn ? QStringLiteral("volume_up")
                                                  : QStringLiteral("volume_down"));
    m_speaker->setColors(m_settings.isSpeakerOn ? blue : translucentWhite(), Qt::white);
    m_mute->setIconName(m_settings.isMuted ? QStringLiteral("mic_off") : QStringLiteral("mic"));
    m_mute->setColors(m_settings.isMuted ? translucentWhite() : blue, Qt::white);
    if (texts) {
        m_speaker->setLabel(m_settings.isSpeakerOn ? texts->speakerOn() : texts->speakerOff());
        m_mute->setLabel(m_settings.isMuted ? texts->micMuted() : texts->micOn());
    }
}

void NativeCallScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(0xFF1A3A6B));
    gradient.setColorAt(1, QColor(0xFF0D1B33));
    painter.fillRect(rect(), gradient);
}
