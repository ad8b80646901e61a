#pragma once

#include <QWidget>

// Plain text wrapped onto at most N lines (two by default); what does not fit ends in "…" on
// the last line. The full text is its tooltip (only when cut) and its accessible name.
class ElidedLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // Horizontal alignment: Qt::AlignLeading (default), Qt::AlignHCenter or Qt::AlignTrailing.
    void setAlignment(Qt::Alignment alignment);
    // True when the text did not fit at the current width.
    bool isElided() const;
    // The lines as drawn at the current width.
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The text broken into at most maxLines lines of width, the way the label shows it: at word
    // boundaries (anywhere within a word too long for a line), a line break in the text
    // starting a line of its own, the last line taking the rest cut with "…". `elided` says
    // whether anything was cut.
    static QStringList breakLines(const QString &text, const QFont &font,
                                  Qt::LayoutDirection direction, int width, int maxLines,
                                  bool *elided);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList layoutLines(int width, bool *elided) const;
    // layoutLines() for the width asked last: layouts ask a label's height for one width
    // several times before and after they resize it, and each layout shapes the whole text.
    QStringList cachedLines(int width, bool *elided) const;
    void forgetLayouts();
    void relayout();
    void catchUp() const;

    QString m_text;
    int m_maxLines = 2;
    Qt::Alignment m_alignment = Qt::AlignLeading;
    // The lines at the current width; stale while the label has no real width yet.
    mutable QStringList m_lines;
    mutable bool m_elided = false;
    mutable bool m_linesStale = false;
    mutable int m_cachedWidth = -1;
    mutable QStringList m_cachedLines;
    mutable bool m_cachedElided = false;
    mutable int m_naturalWidth = -1;
};
