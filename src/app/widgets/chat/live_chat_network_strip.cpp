/*
 * Shows the state of the network as a tinted strip and can poll it on a timer. Each poll waits in
 * a coroutine for a reading and passes it to setReading(), which also accepts readings handed in
 * directly and does all the painting work. The flag m_loading links the timer to the coroutine, so
 * ticks do not pile up while an answer is due.
 */
#include "widgets/chat/live_chat_network_strip.h"

#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "widgets/chat/live_chat_format.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/still_shown.h"

#include <QHBoxLayout>
#include <QLabel>

LiveChatNetworkStrip::LiveChatNetworkStrip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("networkStrip"));
    // A QWidget subclass needs this attribute to paint a style sheet background; without it the
    // tint set in setReading() would not appear.
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 3, 10, 3);
    layout->setSpacing(6);
    m_icon = new QLabel(this);
    // "WiFi 42ms" reads as one left-to-right run, in a right-to-left page too.
    auto *reading = new QWidget(this);
    reading->setLayoutDirection(Qt::LeftToRight);
    auto *readingRow = new QHBoxLayout(reading);
    readingRow->setContentsMargins(0, 0, 0, 0);
    readingRow->setSpacing(6);
    m_label = new QLabel(reading);
    m_label->setTextFormat(Qt::PlainText);
    m_latency = new QLabel(reading);
    m_quality = new QLabel(this);
    readingRow->addWidget(m_label);
    readingRow->addWidget(m_latency);
    layout->addWidget(m_icon);
    layout->addWidget(reading);
    layout->addStretch();
    layout->addWidget(m_quality);
    m_timer = AppTimer::create(this);
    connect(m_timer, &AppTimer::timeout, this, [this] {
        // A tick is skipped while a reading is under way. If one takes 20 s, the tick at 15 s does
        // nothing and the next chance is at 30 s.
        if (!m_loading)
            detach(updateNetworkStatus(), "CHAT");
    });
    setReading(QStringLiteral("unknown"), -1, QStringLiteral("offline"));
}

void LiveChatNetworkStrip::startPolling()
{
    // The timer fires only after its first full interval, so the first reading is requested here.
    detach(updateNetworkStatus(), "CHAT");
    m_timer->start(networkStatusInterval);
}

void LiveChatNetworkStrip::stopPolling()
{
    // This stops further ticks only. A reading already under way still arrives and is shown.
    m_timer->stop();
}

QCoro::Task<> LiveChatNetworkStrip::updateNetworkStatus()
{
    StillShown shown(this);
    m_loading = true;
    const LiveChatClient::NetworkReading reading = co_await LiveChatClient::networkReading();
    // The strip can go away during the wait, so no member may be touched before this check.
    if (!shown)
        co_return;
    m_loading = false;
    setReading(reading.connectionType, reading.latency, reading.quality);
}

void LiveChatNetworkStrip::setReading(const QString &connectionType, int latencyMs,
                                      const QString &quality)
{
    m_reading = {connectionType, latencyMs, quality};
    const auto look = LiveChatFormat::networkLook(connectionType, latencyMs, quality);
    m_icon->setPixmap(MaterialIcons::pixmap(look.icon, look.color, 16));
    m_label->setText(look.label);
    m_latency->setText(look.latency);
    // An empty latency label is hidden so that it takes no place or spacing in the row.
    m_latency->setVisible(!look.latency.isEmpty());
    m_quality->setText(look.symbol);
    const QString color = look.color.name();
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    m_latency->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    QColor tint = look.color;
    // 28 of 255 leaves about 11 % of the colour as background, while the texts keep it in full.
    tint.setAlpha(28);
    // The selector names this object, so the labels inside do not inherit the background.
    setStyleSheet(QStringLiteral("QWidget#networkStrip { background: rgba(%1, %2, %3, %4); "
                                 "border-radius: 8px; }")
                      .arg(tint.red())
                      .arg(tint.green())
                      .arg(tint.blue())
                      .arg(tint.alpha()));
    setAccessibleName(look.label + QLatin1Char(' ') + look.latency);
}
