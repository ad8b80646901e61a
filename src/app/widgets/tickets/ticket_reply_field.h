#pragma once

#include <QTextEdit>

class QToolButton;

// The reply field of a ticket's conversation: one line high at first, it grows with its text;
// Return adds a line; it holds at most 500 characters, typed or pasted (what goes beyond is
// cut off where it was inserted). The attach button sits inside it at its end.
class TicketReplyField : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int maxLength = 500;

    explicit TicketReplyField(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    // Characters as the reader counts them (a letter with its accents, an emoji: one each).
    static int characterCount(const QString &text);

    QToolButton *attachButton() const { return m_attach; }
    void setAttachToolTip(const QString &tooltip);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void attachRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void enforceLimit();
    void placeAttach();
    int heightForText() const;

    QToolButton *m_attach = nullptr;
    bool m_trimming = false;
};
