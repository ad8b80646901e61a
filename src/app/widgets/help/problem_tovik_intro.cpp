#include "widgets/help/problem_tovik_intro.h"

#include "widgets/assistant/tovik_mascot.h"
#include "widgets/assistant/tovik_speech_bubble.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace std::chrono_literals;

ProblemTovikIntro::ProblemTovikIntro(const QString &iconName, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_mascot = new TovikMascot(0.75);
    m_mascot->setIconName(iconName);
    row->addWidget(m_mascot, 0, Qt::AlignTop);
    m_bubble = new TovikSpeechBubble();
    auto *text = new QVBoxLayout(m_bubble);
    text->setContentsMargins(16, 12, 16, 12);
    text->setSpacing(6);
    m_greeting = new QLabel();
    m_greeting->setWordWrap(true);
    m_greeting->setFont(Theme::font(1.1, QFont::Bold));
    m_greeting->setStyleSheet(QStringLiteral("color: #0D47A1;"));
    m_ask = new QLabel();
    m_ask->setWordWrap(true);
    m_ask->setStyleSheet(QStringLiteral("color: #263238;"));
    auto *signature = new QLabel(QStringLiteral("— Tovik"));
    QFont italic = Theme::font(0.8);
    italic.setItalic(true);
    signature->setFont(italic);
    signature->setStyleSheet(QStringLiteral("color: #546E7A;"));
    text->addWidget(m_greeting);
    text->addWidget(m_ask);
    text->addWidget(signature);
    row->addWidget(m_bubble, 1);
}

void ProblemTovikIntro::setTexts(const QString &greeting, const QString &ask)
{
    m_greeting->setText(greeting);
    m_ask->setText(ask);
}

QString ProblemTovikIntro::greeting() const
{
    return m_greeting->text();
}

QString ProblemTovikIntro::ask() const
{
    return m_ask->text();
}

void ProblemTovikIntro::playEntrance()
{
    Animations::slideIn(m_mascot, QPointF(-0.5, 0), 500ms, 0ms, QEasingCurve::OutCubic);
    Animations::fadeIn(m_mascot, 400ms);
    Animations::fadeIn(m_bubble, 400ms, 250ms);
}
