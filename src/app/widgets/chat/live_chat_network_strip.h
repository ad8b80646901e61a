#pragma once

#include "services/chat/live_chat_client.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>

class AppTimer;
class QLabel;

// The strip above the live chat's input: the connection type with its icon, the latency, and
// the quality's symbol, tinted in the quality's colour. While polling it reads the network now
// and every 15 s.
class LiveChatNetworkStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds networkStatusInterval{15000};

    explicit LiveChatNetworkStrip(QWidget *parent = nullptr);

    void startPolling();
    void stopPolling();
    const LiveChatClient::NetworkReading &reading() const { return m_reading; }
    // A reading to show without a network (the gallery).
    void setReading(const QString &connectionType, int latencyMs, const QString &quality);

    QLabel *label() const { return m_label; }
    QLabel *latencyLabel() const { return m_latency; }
    QLabel *qualityLabel() const { return m_quality; }

private:
    QCoro::Task<> updateNetworkStatus();

    LiveChatClient::NetworkReading m_reading;
    AppTimer *m_timer = nullptr;
    bool m_loading = false;
    QLabel *m_icon = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_latency = nullptr;
    QLabel *m_quality = nullptr;
};
