#pragma once

#include "widgets/kit/retranslatable.h"

#include <QCoroTask>
#include <QList>
#include <QUrl>
#include <QWidget>

#include <chrono>

class AppLocalizations;
class QLabel;
class TovikMascot;
class TovikOptionButton;
class TovikSpeechBubble;
class TypewriterLabel;

// The assistant panel of the welcome page. Tovik greets the visitor by the time of day (the
// first line typed out), asks how it can help and after a pause offers four choices one after
// the other: becoming a member, signing in, a problem with the app and an emergency call.
// The emergency choice opens its sheet here; the others ask the page that shows the panel to
// open theirs (`pageRequested`), since a part never includes a page.
class TovikWelcome : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    enum Option { BecomeMember = 0, Login = 1, Problem = 2, Emergency = 3 };
    Q_ENUM(Option)

    static constexpr QRgb greetingColor = 0xFF0D47A1;
    // The entrance timeline, from the moment the panel is built.
    static constexpr std::chrono::milliseconds mascotSlide{1500};
    static constexpr std::chrono::milliseconds bubbleDelay{2000};
    static constexpr std::chrono::milliseconds bubbleFade{400};
    static constexpr std::chrono::milliseconds optionsDelay{9000};
    static constexpr std::chrono::milliseconds optionStagger{200};
    static constexpr std::chrono::milliseconds optionFade{300};
    static constexpr std::chrono::milliseconds optionSlide{350};

    // `scale` multiplies the sizes inside the panel (texts, gaps, icons, the mascot); the
    // emergency sheet keeps its own sizes.
    explicit TovikWelcome(qreal scale = 1.0, QWidget *parent = nullptr);

    void setScale(qreal scale);
    qreal scale() const { return m_scale; }

    enum class Greeting { Morning, Day, Evening, Night };
    // The greeting for a local hour: morning 5 to 11, day 12 to 17, evening 18 to 21, night
    // otherwise.
    static Greeting greetingFor(int hour);
    static QString timeGreeting(const AppLocalizations &texts, int hour);
    // The bubble's first line: greeting, ", ", the visitor and "!".
    static QString greetingLine(const AppLocalizations &texts, int hour);
    // One character every 2000 / n ms (n in UTF-16 code units), at least 30 and at most 120.
    static std::chrono::milliseconds typingInterval(const QString &line);
    // "tel:" with the international digit form.
    static QUrl callLink(const QString &phone);
    // "sms:" with the number and the body as "?body=", query-encoded.
    static QUrl smsLink(const QString &phone, const QString &body);
    // Letters, digits and - _ . ! ~ * ' ( ) stay, a blank becomes "+", everything else the
    // upper-case percent escapes of its UTF-8 bytes.
    static QByteArray encodeQueryComponent(const QString &text);

    TovikMascot *mascot() const { return m_mascot; }
    TovikSpeechBubble *bubble() const { return m_bubble; }
    TypewriterLabel *greetingLabel() const { return m_greeting; }
    QLabel *askLabel() const { return m_ask; }
    QLabel *signatureLabel() const { return m_signature; }
    const QList<TovikOptionButton *> &options() const { return m_options; }
    int greetingHour() const { return m_hour; }

    void retranslate() override;

Q_SIGNALS:
    // Becoming a member, signing in or the problem help was chosen.
    void pageRequested(TovikWelcome::Option option);

private:
    void buildEntrance();
    void applyScale();
    void choose(Option option);
    QCoro::Task<> showEmergencySheet();
    QCoro::Task<> call();
    QCoro::Task<> sms(QString body);

    qreal m_scale;
    // The hour of the greeting, fixed when the panel is built.
    int m_hour;
    TovikMascot *m_mascot = nullptr;
    TovikSpeechBubble *m_bubble = nullptr;
    TypewriterLabel *m_greeting = nullptr;
    QLabel *m_ask = nullptr;
    QLabel *m_signature = nullptr;
    QList<TovikOptionButton *> m_options;
};
