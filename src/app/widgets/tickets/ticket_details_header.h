#pragma once

#include "services/tickets/ticket.h"
#include "widgets/kit/retranslatable.h"

#include <QWidget>

class QLabel;
class TicketTabBar;
class QToolButton;

// The title bar of a ticket's details page, tinted with the ticket's status colour: the close
// control, "Ticket #42" over the status label, and the tab bar (comments, documents, details).
class TicketDetailsHeader : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    enum Tab { CommentsTab = 0, DocumentsTab = 1, DetailsTab = 2 };

    explicit TicketDetailsHeader(Ticket ticket, QWidget *parent = nullptr);

    TicketTabBar *tabBar() const { return m_tabs; }
    QToolButton *closeButton() const { return m_close; }
    QString titleText() const;
    QString statusText() const;
    // The status colour at alpha 50 of 255.
    QColor tint() const;

    void retranslate() override;

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ticket m_ticket;
    QToolButton *m_close = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    TicketTabBar *m_tabs = nullptr;
};
