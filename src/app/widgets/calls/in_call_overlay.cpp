#include "widgets/calls/in_call_overlay.h"

#include "l10n/app_localizations.h"
#include "utils/app_timer.h"
#include "widgets/calls/call_time_text.h"
#include "widgets/kit/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor inCallMutedRed(0xFF, 0x8A, 0x80);
constexpr int inCallMeterHeight = 22;
constexpr int inCallBarGap = 3;
} // namespace

InCallOverlay::InCallOverlay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InCallOverlay"));
    m_meterTimer = AppTimer::create(this);
    connect(m_meterTimer, &AppTimer::timeout, this, &InCallOverlay::onMeterTick);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(10);
    // Painted by the bar itself (paintEvent); this only holds the place.
    m_meter = new QWidget(this);
    m_meter->setFixedSize(barCount * barWidth + (barCount - 1) * inCallBarGap, inCallMeterHeight);
    row->addWidget(m_meter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: bold;"));
    m_time = new QLabel(callTimeText(std::chrono::seconds(0)), this);
    m_time->setStyleSheet(QStringLiteral("color: white; font-size: 12px;"));
    texts->addWidget(m_name);
    texts->addWidget(m_time);
    row->addLayout(texts, 1);
    m_speaker =
        MaterialIcons::toolButton(QStringLiteral("volume_down"), QString(), Qt::white, this);
    m_mute = MaterialIcons::toolButton(QStringLiteral("mic"), QString(), Qt::white, this);
    m_hangUp = MaterialIcons::toolButton(QStringLiteral("call_end"), QString(), Qt::white, this);
    m_hangUp->setFixedSize(40, 40);
    m_hangUp->setStyleSheet(
        QStringLiteral("QToolButton { background: #E53935; border: none; border-radius: 20px; }"));
    connect(m_speaker, &QToolButton::clicked, this, &InCallOverlay::toggleSpeakerRequested);
    connect(m_mute, &QToolButton::clicked, this, &InCallOverlay::toggleMuteRequested);
    connect(m_hangUp, &QToolButton::clicked, this, &InCallOverlay::endCallRequested);
    row->addWidget(m_speaker);
    row->addWidget(m_mute);
    row->addWidget(m_hangUp);
    retranslate();
}

void InCallOverlay::setPeerName(const QString &peerName)
{
    m_name->setText(peerName);
}

void InCallOverlay::setDuration(std::chrono::seconds duration)
{
    m_time->setText(callTimeText(duration));
}

void InCallOverlay::setMuted(bool muted)
{
    m_muted = muted;
    updateButtons();
    update();
}

void InCallOverlay::setSpeakerOn(bool speakerOn)
{
    m_speakerOn = speakerOn;
    updateButtons();
}

void InCallOverlay::retranslate()
{
    updateButtons();
}

void InCallOverlay::updateButtons()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    m_speaker->setIcon(m_speakerOn ? MaterialIcons::icon(QStringLiteral("volume_up"), Qt::white)
                                   : MaterialIcons::icon(QStringLiteral("volume_down"),
                                                         QColor(255, 255, 255, 150)));
    MaterialIcons::setToolTip(
        m_speaker, m_speakerOn ? (texts ? texts->speakerOn() : QStringLiteral("Lautsprecher"))
                               : (texts ? texts->speakerOff() : QStringLiteral("Hören")));
    m_mute->setIcon(m_muted ? MaterialIcons::icon(QStringLiteral("mic_off"), inCallMutedRed)
                            : MaterialIcons::icon(QStringLiteral("mic"), Qt::white));
    MaterialIcons::setToolTip(
        m_mute, m_muted ? (texts ? texts->unmute() : QStringLiteral("Stummschaltung aufheben"))
                        : (texts ? texts->mute() : QStringLiteral("Stummschalten")));
    MaterialIcons::setToolTip(m_hangUp, texts ? texts->hangUp() : QStringLiteral("Auflegen"));
}

// ---- the level meter

qreal InCallOverlay::barHeight(int bar) const
{
    if (m_muted)
        return 4;
    return 20 * m_levels.value(bar);
}

bool InCallOverlay::isMeterRunning() const
{
    return m_meterTimer->isActive();
}

void InCallOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_meterTimer->start(meterInterval);
}

void InCallOverlay::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_meterTimer->stop();
}

void InCallOverlay::onMeterTick()
{
    if (!isVisible()) {
        m_meterTimer->stop();
        return;
    }
    if (m_muted)
        return;
    for (int bar = 0; bar < barCount; ++bar)
        m_levels[bar] = 0.2 + (bar % 2 == 1 ? 0.6 : 0.3) * (0.5 + 0.15 * bar);
    update();
}

void InCallOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2E, 0x7D, 0x32));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);

    const QRect meter = m_meter->geometry();
    painter.setBrush(m_muted ? inCallMutedRed : QColor(Qt::white));
    for (int bar = 0; bar < barCount; ++bar) {
        const qreal height = barHeight(bar);
        const qreal x = meter.left() + bar * (barWidth + inCallBarGap);
        const qreal y = meter.center().y() - height / 2;
        painter.drawRoundedRect(QRectF(x, y, barWidth, height), 1.5, 1.5);
    }
}
