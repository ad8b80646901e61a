#pragma once

#include "widgets/kit/rounded_panel.h"

#include <QString>

class QLabel;

// A tinted box on the wizard's gradient with an icon, an optional bold title and a text: the
// fee boxes of stages 3 and 5, the warning of stage 4, the notice-period hint of stage 5.
class WizardNoticeBox : public RoundedPanel
{
    Q_OBJECT
public:
    enum class Tone { Green, Amber, Blue };

    explicit WizardNoticeBox(QWidget *parent = nullptr);

    void setTone(Tone tone);
    Tone tone() const { return m_tone; }
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    // No title line when empty.
    void setTitle(const QString &title);
    QString title() const;
    void setBody(const QString &body);
    QString body() const;

private:
    void refresh();

    Tone m_tone = Tone::Blue;
    QString m_iconName = QStringLiteral("info_outline");
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
};
