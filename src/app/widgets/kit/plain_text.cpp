#include "widgets/kit/plain_text.h"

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
