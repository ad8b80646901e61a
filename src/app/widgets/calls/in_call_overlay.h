#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>

class AppTimer;
class QLabel;
class QToolButton;

// The bar the live chat shows during a running call: a small level meter, the other side's
// name above the call time, and buttons for the loudspeaker, the microphone and hanging up.
// The meter shows a fixed lively pattern, not a measured level; muted it lies flat and red.
class InCallOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds meterInterval{150};
    static constexpr int barCount = 5;
    static constexpr int barWidth = 3;

    explicit InCallOverlay(QWidget *parent = nullptr);

    void setPeerName(const QString &peerName);
    void setDuration(std::chrono::seconds duration);
    void setMuted(bool muted);
    void setSpeakerOn(bool speakerOn);
    void retranslate();

    bool isMuted() const { return m_muted; }
    bool isSpeakerOn() const { return m_speakerOn; }
    QList<qreal> levels() const { return m_levels; }
    // The drawn height of a bar, in pixels.
    qreal barHeight(int bar) const;
    bool isMeterRunning() const;

    QLabel *nameLabel() const { return m_name; }
    QLabel *timeLabel() const { return m_time; }
    QToolButton *speakerButton() const { return m_speaker; }
    QToolButton *muteButton() const { return m_mute; }
    QToolButton *hangUpButton() const { return m_hangUp; }

Q_SIGNALS:
    void toggleMuteRequested();
    void toggleSpeakerRequested();
    void endCallRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void onMeterTick();
    void updateButtons();

    QList<qreal> m_levels{0.3, 0.5, 0.7, 0.5, 0.3};
    bool m_muted = false;
    bool m_speakerOn = false;
    AppTimer *m_meterTimer = nullptr;
    QWidget *m_meter = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_time = nullptr;
    QToolButton *m_speaker = nullptr;
    QToolButton *m_mute = nullptr;
    QToolButton *m_hangUp = nullptr;
};
