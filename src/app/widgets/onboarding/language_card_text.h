#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;
class QWidget;

// A text a language card draws itself (its language's name or code): wrapped onto at most N
// lines, what does not fit ending in "…" on the last one. No widget of its own: the card
// lays it out and paints it. Its lines are broken only when first asked for at a width (the
// card's first paint, not its construction) and kept for that width, so the cards below the
// fold never shape their names.
class LanguageCardText
{
public:
    // `font` is resolved against the card's font, as a child widget's would be.
    LanguageCardText(QWidget *card, const QString &text, const QFont &font, int maxLines);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const;
    void setFont(const QFont &font);
    // The card's font or reading direction changed.
    void forgetLayout();

    // Shown while the card is: the card always keeps a place for it.
    bool isVisible() const;
    // The lines as drawn at the width the card last gave it, and whether the text was cut.
    QStringList visibleLines() const;
    bool isElided() const;

    // The lines at `width`, broken once per width.
    const QStringList &lines(int width) const;
    bool isElidedAt(int width) const;
    // Height of its lines at `width` (at least one line).
    int heightForWidth(int width) const;
    // Height of the text on one line, as a label of it would ask for.
    int singleLineHeight() const;

    // Each line centred in its own line-high row from `box`'s top, in the card's direction.
    void paintLines(QPainter &painter, const QRect &box) const;
    // The whole text on one line, centred in `box`.
    void paintCentred(QPainter &painter, const QRect &box) const;

    // The width the card laid the text out at last.
    void setWidth(int width) { m_width = width; }

private:
    QStringList breakLines(int width, bool *elided) const;

    QWidget *m_card;
    QString m_text;
    QFont m_font;
    int m_maxLines;
    int m_width = -1;
    mutable int m_linesWidth = -1;
    mutable QStringList m_lines;
    mutable bool m_elided = false;
    mutable int m_singleLineHeight = -1;
};
