#pragma once

#include "services/chat/chat_message.h"

#include <QWidget>

class QLabel;

// One message of the anonymous chat: a staff message on the start side in white with dark-blue
// text and the sender's name above it, the visitor's own on the end side in blue with white
// text; the message's time (the stamp's own hour and minute) below. Texts are plain.
class AnonymousChatBubble : public QWidget
{
    Q_OBJECT
public:
    explicit AnonymousChatBubble(const ChatMessage &message, QWidget *parent = nullptr);

    // The widest the bubble may grow (72 % of the window's width).
    void setMaximumBubbleWidth(int width);

    qint64 messageId() const { return m_id; }
    bool isAdmin() const { return m_admin; }
    QString text() const;
    QString timeText() const;
    QString senderText() const;

    // "HH:mm" of the stamp as written, without a conversion to another zone.
    static QString formatTime(const QDateTime &createdAt);

private:
    qint64 m_id;
    bool m_admin;
    QLabel *m_name = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_time = nullptr;
};
