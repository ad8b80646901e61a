#pragma once

#include <QPoint>
#include <QStackedWidget>

class ChatBubbleDelegate;
class ChatMessageModel;
class QLabel;
class QListView;

// The live chat's message area: a progress ring while the chat opens, then the empty view
// until the first message, then the list of bubbles (newest at the bottom) on the season's
// background. Clicks on links, attachment rows and reaction corners come out as signals.
class LiveChatMessageArea : public QStackedWidget
{
    Q_OBJECT
public:
    LiveChatMessageArea(ChatMessageModel *model, QWidget *parent = nullptr);

    void retranslate();
    // Shows the ring while loading, else the empty view or the list.
    void setLoading(bool loading);
    void refresh();
    // After the rows are laid out, the list glides to its newest end.
    void scrollToBottom();
    // The expiry bars move.
    void repaintRows();

    bool showsList() const;
    QListView *listView() const { return m_list; }
    ChatBubbleDelegate *delegate() const { return m_delegate; }

Q_SIGNALS:
    void linkActivated(const QString &url);
    void attachmentActivated(int row, int attachment);
    void reactionCornerActivated(int row, QPoint globalPosition);

private:
    QWidget *buildEmptyView();

    ChatMessageModel *m_model;
    bool m_loading = true;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_emptyView = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_listHolder = nullptr;
    QListView *m_list = nullptr;
    ChatBubbleDelegate *m_delegate = nullptr;
};
