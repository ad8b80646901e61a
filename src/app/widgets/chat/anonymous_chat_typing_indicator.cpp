#include "widgets/chat/anonymous_chat_typing_indicator.h"

#include "widgets/kit/animations.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

// The three dots, painted from one running clock: dot i is brightest 200 ms · i into each
// cycle of a pulse and its fade back.
class AnonymousChatTypingIndicator::Dots : public QWidget
{
public:
    static constexpr int pulseMs = 500;
    static constexpr int stepMs = 200;
    static constexpr int cycleMs = 2 * stepMs + pulseMs + 300;

    explicit Dots(QWidget *parent)
        : QWidget(parent)
        , m_clock(new QVariantAnimation(this))
    {
        setFixedSize(40, 14);
        m_clock->setStartValue(0);
        m_clock->setEndValue(cycleMs);
        m_clock->setDuration(cycleMs);
        m_clock->setLoopCount(-1);
        connect(m_clock, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void run(bool running)
    {
        if (running && Animations::enabled())
            m_clock->start();
        else
            m_clock->stop();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool animated = m_clock->state() == QAbstractAnimation::Running;
        const int now = m_clock->currentValue().toInt();
        for (int i = 0; i < 3; ++i) {
            qreal strength = 1.0;
            if (animated) {
                const int t = now - i * stepMs;
                // Up over the first half of the pulse, down over the second.
                strength = (t < 0 || t > pulseMs) ? 0.0 : std::sin(M_PI * t / pulseMs);
            }
            QColor dot(0x78, 0x90, 0x9C);
            dot.setAlphaF(0.3 + 0.7 * strength);
            painter.setPen(Qt::NoPen);
            painter.setBrush(dot);
            painter.drawEllipse(QPointF(6 + i * 13, height() / 2.0), 4, 4);
        }
    }

private:
    QVariantAnimation *m_clock;
};

AnonymousChatTypingIndicator::AnonymousChatTypingIndicator(QWidget *parent)
    : QWidget(parent)
    , m_dots(new Dots(this))
    , m_text(new QLabel(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(8);
    row->addWidget(m_dots);
    QFont italic = Theme::font(0.85);
    italic.setItalic(true);
    m_text->setFont(italic);
    m_text->setStyleSheet(QStringLiteral("color: #546E7A;"));
    row->addWidget(m_text);
    row->addStretch(1);
}

void AnonymousChatTypingIndicator::setText(const QString &text)
{
    Theme::setItalicText(m_text, text);
    setAccessibleName(text);
}

QString AnonymousChatTypingIndicator::text() const
{
    return m_text->text();
}

void AnonymousChatTypingIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_dots->run(true);
}

void AnonymousChatTypingIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_dots->run(false);
}
