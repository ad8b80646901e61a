#pragma once

#include <QLabel>

#include <chrono>

class QTimer;

// A label whose text is typed out one character (grapheme) at a time. It takes the space of
// the whole text from the start, so the layout does not jump while it types. A text set while
// typing goes on from the same position; one set after typing shows at once (retranslate()).
// The text is outside-safe: it is escaped, never read as markup.
class TypewriterLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TypewriterLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    // The part typed so far.
    QString shownText() const;

    // Starts typing from the first character, one every `interval`, after `delay`.
    void start(std::chrono::milliseconds interval,
               std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // Shows the whole text at once.
    void finish();
    bool isTyping() const;
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void finished();

private:
    void step();
    void render();

    QString m_full;
    QList<int> m_boundaries; // grapheme ends, so emoji and combined letters appear whole
    int m_shown = 0;         // graphemes shown
    bool m_finished = false;
    QTimer *m_timer = nullptr;
    QTimer *m_delay = nullptr;
};
