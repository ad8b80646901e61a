#pragma once

#include "services/tickets/ticket_comment.h"
#include "widgets/kit/retranslatable.h"

#include <QIcon>
#include <QList>
#include <QSet>
#include <QWidget>

class LoadStateView;
class ProgressRing;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TicketCommentBubble;
class TicketEmptyFace;
class TicketReplyField;

// The conversation tab of a ticket's details page: the comments (or a spinner, the error view,
// or "no replies yet") over the reply bar, which is always there.
class TicketCommentsTab : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    enum class Face { Loading, Error, Comments, Empty };

    explicit TicketCommentsTab(QWidget *parent = nullptr);

    void showLoading();
    void showFailed();
    // Builds a bubble per comment; those whose id is in `untranslated` show their original.
    void setComments(const QList<TicketComment> &comments, const QSet<qint64> &untranslated);
    void setShowsOriginal(qint64 commentId, bool showsOriginal);
    void setSending(bool sending);
    bool isSending() const { return m_sending; }
    // Scrolls the list to its last comment, with a 300 ms ease-out unless animations are off.
    void scrollToEnd();

    Face face() const;
    QList<TicketCommentBubble *> bubbles() const { return m_bubbles; }
    TicketReplyField *replyField() const { return m_reply; }
    QToolButton *sendButton() const { return m_send; }
    QScrollArea *list() const { return m_scroll; }
    LoadStateView *stateView() const { return m_state; }

    void retranslate() override;

Q_SIGNALS:
    void sendRequested();
    void attachRequested();
    void toggleRequested(qint64 commentId);
    void retryRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildReplyBar();
    int maximumBubbleWidth() const;
    QIcon sendIcon() const;

    LoadStateView *m_state = nullptr;
    QStackedWidget *m_faces = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listContent = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<TicketCommentBubble *> m_bubbles;
    TicketEmptyFace *m_empty = nullptr;
    TicketReplyField *m_reply = nullptr;
    QToolButton *m_send = nullptr;
    ProgressRing *m_sendRing = nullptr;
    bool m_sending = false;
};
