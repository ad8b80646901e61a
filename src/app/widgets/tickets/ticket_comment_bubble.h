#pragma once

#include "services/tickets/ticket_comment.h"
#include "widgets/kit/retranslatable.h"

#include <QFrame>

class QLabel;

// One comment of a ticket's conversation: the author's avatar, name and relative time above a
// rounded bubble. Staff comments sit at the start in blue, the member's at the end in green. A
// machine-translated comment ends with a hint and switches between the translation and the
// original text when tapped (or with Return or Space).
class TicketCommentBubble : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit TicketCommentBubble(TicketComment comment, QWidget *parent = nullptr);

    // The roles of the association's staff (exact, case-sensitive); every other role is the
    // member's side.
    static bool isStaffRole(const QString &role);

    const TicketComment &comment() const { return m_comment; }
    bool isStaff() const { return m_staff; }
    // Shows `originalComment` (or `comment` without one) instead of the translation.
    void setShowsOriginal(bool showsOriginal);
    bool showsOriginal() const { return m_showsOriginal; }
    QString shownText() const;
    QString hintText() const;
    QString timeText() const;
    // The bubble's widest extent: 75 % of the window.
    void setMaximumBubbleWidth(int width);
    QFrame *bubble() const { return m_bubble; }

    void retranslate() override;

Q_SIGNALS:
    void toggleRequested(qint64 commentId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateText();
    void fitText();

    TicketComment m_comment;
    bool m_staff = false;
    bool m_showsOriginal = false;
    int m_maximumBubbleWidth = 600;
    QFrame *m_bubble = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_text = nullptr;
    QWidget *m_hint = nullptr;
    QLabel *m_hintText = nullptr;
};
