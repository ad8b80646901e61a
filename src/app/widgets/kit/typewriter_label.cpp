#include "widgets/kit/typewriter_label.h"

#include "widgets/kit/animations.h"

#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>

TypewriterLabel::TypewriterLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TypewriterLabel::step);
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    connect(m_delay, &QTimer::timeout, m_timer, qOverload<>(&QTimer::start));
}

void TypewriterLabel::setFullText(const QString &text)
{
    m_full = text;
    m_boundaries.clear();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_full);
    for (qsizetype pos = finder.toNextBoundary(); pos > 0; pos = finder.toNextBoundary())
        m_boundaries.append(int(pos));
    if (m_finished)
        m_shown = int(m_boundaries.size());
    m_shown = std::min(m_shown, int(m_boundaries.size()));
    setAccessibleName(m_full);
    render();
}

QString TypewriterLabel::shownText() const
{
    return m_shown == 0 ? QString() : m_full.left(m_boundaries.at(m_shown - 1));
}

void TypewriterLabel::start(std::chrono::milliseconds interval, std::chrono::milliseconds delay)
{
    m_timer->stop();
    m_delay->stop();
    m_finished = false;
    m_shown = 0;
    render();
    if (!Animations::enabled() || interval.count() <= 0) {
        finish();
        return;
    }
    m_timer->setInterval(interval);
    if (delay.count() > 0)
        m_delay->start(delay);
    else
        m_timer->start();
}

void TypewriterLabel::finish()
{
    m_timer->stop();
    m_delay->stop();
    m_shown = int(m_boundaries.size());
    render();
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished();
    }
}

bool TypewriterLabel::isTyping() const
{
    return m_timer->isActive() || m_delay->isActive();
}

void TypewriterLabel::step()
{
    if (m_shown >= m_boundaries.size()) {
        finish();
        return;
    }
    ++m_shown;
    render();
    if (m_shown >= m_boundaries.size())
        finish();
}

void TypewriterLabel::render()
{
    // The untyped rest is laid out but transparent: the label has its final size from the
    // first character on.
    const QString shown = shownText();
    const QString rest = m_full.mid(shown.size());
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">") + shown.toHtmlEscaped();
    if (!rest.isEmpty())
        html += QStringLiteral("<span style=\"color:rgba(0,0,0,0)\">") + rest.toHtmlEscaped()
                + QStringLiteral("</span>");
    html += QStringLiteral("</span>");
    setText(html);
}
