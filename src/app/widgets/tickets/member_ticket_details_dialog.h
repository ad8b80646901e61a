#pragma once

#include "services/tickets/ticket.h"
#include "services/tickets/ticket_attachment.h"
#include "services/tickets/ticket_comment.h"
#include "services/tickets/ticket_translation.h"
#include "widgets/kit/page.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>

#include <optional>

class QStackedWidget;
class TicketCommentsTab;
class TicketDetailsHeader;
class TicketDetailsTab;
class TicketDocumentsTab;
class TicketUploadBox;

// One support ticket on a full-screen page with three tabs: the conversation with support,
// the ticket's files and the ticket's own data. The member reads replies, switches machine
// translations, replies, uploads a file and opens an attachment in the browser. It loads the
// comments once when it opens (the ticket itself is shown as the list had it) and appends
// replies and uploads from the server's answers.
class MemberTicketDetailsDialog : public Page
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds replyScrollDelay{100};

    MemberTicketDetailsDialog(Ticket ticket, QString mitgliedernummer, QWidget *parent = nullptr);

    // The extensions offered by the file picker.
    static const QStringList &uploadExtensions();

    const Ticket &ticket() const { return m_ticket; }
    const QList<TicketComment> &comments() const { return m_comments; }
    const QList<TicketAttachment> &attachments() const { return m_attachments; }
    const std::optional<TicketTranslation> &translation() const { return m_translation; }
    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    bool isUploading() const;
    TicketUploadBox *uploadBox() const;

    TicketDetailsHeader *header() const { return m_header; }
    TicketCommentsTab *commentsTab() const { return m_commentsTab; }
    TicketDocumentsTab *documentsTab() const { return m_documentsTab; }
    TicketDetailsTab *detailsTab() const { return m_detailsTab; }
    void showTab(int tab);
    int currentTab() const;

    void retranslate() override;

public Q_SLOTS:
    void loadComments();
    void sendReply();
    void pickAndUpload();
    void openAttachment(const TicketAttachment &attachment);

private:
    QCoro::Task<> runLoadComments();
    QCoro::Task<> runSendReply(QString text);
    QCoro::Task<> runUpload();
    QCoro::Task<> runOpenAttachment(TicketAttachment attachment);
    void toggleComment(qint64 commentId);
    void showComments();
    void scrollCommentsToEndIfShown();

    Ticket m_ticket;
    QString m_mitgliedernummer;

    QList<TicketComment> m_comments;
    QList<TicketAttachment> m_attachments;
    std::optional<TicketTranslation> m_translation;
    QSet<qint64> m_untranslated;
    bool m_loading = true;
    bool m_loadFailed = false;
    bool m_sending = false;
    bool m_picking = false;
    QPointer<TicketUploadBox> m_uploadBox;

    TicketDetailsHeader *m_header = nullptr;
    QStackedWidget *m_tabs = nullptr;
    TicketCommentsTab *m_commentsTab = nullptr;
    TicketDocumentsTab *m_documentsTab = nullptr;
    TicketDetailsTab *m_detailsTab = nullptr;
};
