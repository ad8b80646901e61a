#pragma once

#include <QString>

class QColor;
class QFont;
class QLabel;
class QWidget;

// Text from the server or the user is shown as plain text: a label never interprets it as
// markup, and a tooltip (which Qt would take as rich text when it looks like HTML) gets it
// escaped. Use these for every text that does not come from the app's own catalogue.
class PlainText
{
public:
    static QLabel *label(const QString &text = QString(), QWidget *parent = nullptr);
    // Sets the text and switches the label to plain text.
    static void set(QLabel *label, const QString &text);
    // Tooltip markup that shows `text` literally, line breaks kept; empty for empty text.
    static QString toolTipMarkup(const QString &text);
    static void setToolTip(QWidget *widget, const QString &text);
    // A wrapped plain-text label inside a clickable card: clicks go to the card, and the text
    // keeps its own colour instead of taking the button's text role.
    static QLabel *cardLabel(const QFont &font, const QColor &color);
};
