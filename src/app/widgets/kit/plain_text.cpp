#include "widgets/kit/plain_text.h"

#include "widgets/kit/wrapped_label.h"

#include <QLabel>

QLabel *PlainText::label(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    set(label, text);
    return label;
}

void PlainText::set(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

QString PlainText::toolTipMarkup(const QString &text)
{
    if (text.isEmpty())
        return QString();
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped()
           + QStringLiteral("</p>");
}

void PlainText::setToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(toolTipMarkup(text));
    // A screen reader reads the tooltip as the description unless one is set: give it the
    // text, not the markup.
    widget->setAccessibleDescription(text);
}

QLabel *PlainText::cardLabel(const QFont &font, const QColor &color)
{
    auto *label = new WrappedLabel();
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}
