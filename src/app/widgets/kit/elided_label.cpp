#include "widgets/kit/elided_label.h"

#include "widgets/kit/plain_text.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    forgetLayouts();
    relayout();
    updateGeometry();
}

void ElidedLabel::setMaxLines(int lines)
{
    m_maxLines = std::max(1, lines);
    forgetLayouts();
    relayout();
    updateGeometry();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QStringList ElidedLabel::visibleLines() const
{
    catchUp();
    return m_lines;
}

bool ElidedLabel::isElided() const
{
    catchUp();
    return m_elided;
}

void ElidedLabel::catchUp() const
{
    if (!m_linesStale)
        return;
    m_linesStale = false;
    m_lines = cachedLines(contentsRect().width(), &m_elided);
}

QStringList ElidedLabel::cachedLines(int width, bool *elided) const
{
    if (width != m_cachedWidth) {
        m_cachedLines = layoutLines(width, &m_cachedElided);
        m_cachedWidth = width;
    }
    *elided = m_cachedElided;
    return m_cachedLines;
}

void ElidedLabel::forgetLayouts()
{
    m_cachedWidth = -1;
    m_naturalWidth = -1;
}

QStringList ElidedLabel::layoutLines(int width, bool *elided) const
{
    return breakLines(m_text, font(), layoutDirection(), width, m_maxLines, elided);
}

QStringList ElidedLabel::breakLines(const QString &source, const QFont &font,
                                    Qt::LayoutDirection direction, int width, int maxLines,
                                    bool *elided)
{
    *elided = false;
    QStringList lines;
    if (source.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics metrics(font);
    // Line breaks in the text count as lines of their own.
    QString text = source;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes everything left, cut with "…" when it is too long.
            QString rest = text.mid(line.textStart());
            const int newline = int(rest.indexOf(QChar::LineSeparator));
            const bool moreLines = newline >= 0;
            if (moreLines)
                rest.truncate(newline);
            QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            if (moreLines && shown == rest) {
                shown = metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
                if (!shown.endsWith(QChar(0x2026)))
                    shown += QChar(0x2026);
            }
            *elided = moreLines || shown != rest;
            lines.append(shown);
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void ElidedLabel::relayout()
{
    // Until the label has been given a size or shown, its width is Qt's placeholder and lines
    // laid out against it would be thrown away: pages set the texts and fonts of their labels
    // before they arrange them (the language page has 28 of them). The first size or the
    // showing lays them out.
    if (!testAttribute(Qt::WA_Resized) && !isVisible()) {
        m_linesStale = true;
        return;
    }
    m_linesStale = false;
    m_lines = cachedLines(contentsRect().width(), &m_elided);
    PlainText::setToolTip(this, m_elided ? m_text : QString());
    update();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = contentsMargins();
    if (m_naturalWidth < 0) {
        // Rounded up: a width rounded down would cut the last letter of a line that fits.
        m_naturalWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(
            QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' ')))));
    }
    const int width = std::min(m_naturalWidth, metrics.averageCharWidth() * 40) + margins.left()
                      + margins.right();
    return QSize(width, heightForWidth(width));
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().averageCharWidth() * 4 + margins.left() + margins.right(),
                 fontMetrics().height() + margins.top() + margins.bottom());
}

int ElidedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    bool elided = false;
    const int count = std::max<int>(
        1, int(cachedLines(width - margins.left() - margins.right(), &elided).size()));
    return count * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    const int lineHeight = fontMetrics().lineSpacing();
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), m_alignment);
    int y = area.top();
    for (const QString &line : m_lines) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight),
                         int(horizontal) | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}

void ElidedLabel::resizeEvent(QResizeEvent *)
{
    relayout();
}

void ElidedLabel::showEvent(QShowEvent *)
{
    if (m_linesStale)
        relayout();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        forgetLayouts();
        relayout();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
