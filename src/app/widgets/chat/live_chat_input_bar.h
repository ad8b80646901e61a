#pragma once

#include <QStringList>
#include <QWidget>

class LiveChatNetworkStrip;
class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// The bottom of the live chat: the chips of the picked files, the network strip, and the row
// of the attach button, the text field and the send button (each button turns into a small
// ring while its work runs).
class LiveChatInputBar : public QWidget
{
    Q_OBJECT
public:
    explicit LiveChatInputBar(QWidget *parent = nullptr);

    void retranslate();
    // One chip per file; the row hides without files.
    void setFiles(const QStringList &files);
    void setBusy(bool loading, bool uploading, bool sending);

    QLineEdit *input() const { return m_input; }
    QToolButton *sendButton() const { return m_sendButton; }
    QToolButton *attachButton() const { return m_attachButton; }
    QScrollArea *chipsRow() const { return m_chipsArea; }
    LiveChatNetworkStrip *networkStrip() const { return m_strip; }

Q_SIGNALS:
    void textEdited(const QString &text);
    void sendRequested();
    void attachRequested();
    void fileRemoved(int index);

private:
    QScrollArea *m_chipsArea = nullptr;
    QWidget *m_chips = nullptr;
    QHBoxLayout *m_chipsLayout = nullptr;
    LiveChatNetworkStrip *m_strip = nullptr;
    QStackedWidget *m_attachHolder = nullptr;
    QToolButton *m_attachButton = nullptr;
    QLineEdit *m_input = nullptr;
    QStackedWidget *m_sendHolder = nullptr;
    QToolButton *m_sendButton = nullptr;
};
