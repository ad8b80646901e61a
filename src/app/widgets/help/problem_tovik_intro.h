#pragma once

#include <QWidget>

class QLabel;
class TovikMascot;
class TovikSpeechBubble;

// Tovik beside his speech bubble at the top of the problem pages: the badge (with the page's
// pictogram) slides in from the start side and fades in, the bubble fades in after it. The
// bubble holds a bold greeting, the question and "— Tovik".
class ProblemTovikIntro : public QWidget
{
    Q_OBJECT
public:
    explicit ProblemTovikIntro(const QString &iconName, QWidget *parent = nullptr);

    void setTexts(const QString &greeting, const QString &ask);
    QString greeting() const;
    QString ask() const;
    TovikMascot *mascot() const { return m_mascot; }

    // The entrance: the badge over 500 ms (fading over 400 ms), the bubble from 250 ms.
    void playEntrance();

private:
    TovikMascot *m_mascot = nullptr;
    TovikSpeechBubble *m_bubble = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_ask = nullptr;
};
