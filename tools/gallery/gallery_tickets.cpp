// The dashboard's tickets section and a ticket's details page, from canned answers.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "services/platform/file_picker.h"
#include "services/platform/platform_registry.h"
#include "utils/clock.h"
#include "utils/swappable.h"
#include "widgets/kit/page.h"
#include "widgets/tickets/member_ticket_details_dialog.h"
#include "widgets/tickets/ticket_calls.h"
#include "widgets/tickets/ticket_comments_tab.h"
#include "widgets/tickets/ticket_details_header.h"
#include "widgets/tickets/ticket_details_tab.h"
#include "widgets/tickets/ticket_reply_field.h"
#include "widgets/tickets/tickets_section.h"

#include <QCoroTimer>
#include <QTimeZone>
#include <QVBoxLayout>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// An answer that never comes: the view stays in its loading or sending state.
template <typename T> QCoro::Task<std::optional<T>> galleryNever()
{
    QCoro::Task<> wait = QCoro::sleepFor(24h);
    co_await std::move(wait);
    co_return std::nullopt;
}

template <typename T> QCoro::Task<std::optional<T>> galleryReady(std::optional<T> value)
{
    co_return value;
}

QDateTime galleryAgo(std::chrono::minutes minutes)
{
    return Clock::now().addSecs(-std::chrono::duration_cast<std::chrono::seconds>(minutes).count());
}

Ticket galleryTicket(qint64 id, const char *subject, const char *message, const char *status,
                     const char *priority, std::optional<QString> admin = std::nullopt)
{
    Ticket ticket;
    ticket.id = id;
    ticket.subject = QString::fromUtf8(subject);
    ticket.message = QString::fromUtf8(message);
    ticket.status = QString::fromLatin1(status);
    ticket.priority = QString::fromLatin1(priority);
    ticket.adminName = std::move(admin);
    ticket.createdAt = QDateTime(QDate(2025, 3, 7), QTime(23, 30), QTimeZone::utc()).addDays(-id);
    return ticket;
}

QList<Ticket> galleryTickets()
{
    QList<Ticket> tickets = {
        galleryTicket(42, "Beitrag doppelt abgebucht",
                      "Im März wurde mein Mitgliedsbeitrag zweimal von meinem Konto abgebucht. "
                      "Bitte prüfen Sie das und erstatten Sie den zweiten Betrag.",
                      "open", "high"),
        galleryTicket(41, "Adresse ändern", "Ich bin umgezogen.", "in_progress", "medium",
                      QStringLiteral("Kai Brandt")),
        galleryTicket(40, "Mitgliedsausweis fehlt",
                      "Mein Ausweis ist nach acht Wochen noch nicht angekommen.", "waiting_member",
                      "low", QStringLiteral("Mara Ilic")),
        galleryTicket(39, "Frage zur Satzung", "Wie viele Stimmen hat ein Fördermitglied?",
                      "waiting_staff", "medium"),
        galleryTicket(38, "Bescheinigung für das Jobcenter",
                      "Das Jobcenter verlangt eine Bestätigung der Mitgliedschaft.",
                      "waiting_authority", "high", QStringLiteral("Kai Brandt")),
        galleryTicket(37, "App stürzt beim Start ab", "Behoben nach dem Update.", "done", "low",
                      QStringLiteral("Support")),
        galleryTicket(36, "<b>Unbekannter Status</b>", "Ein Code außerhalb der Tabelle.",
                      "archived", "urgent"),
    };
    tickets[2].subject = QStringLiteral("Membership card missing");
    tickets[2].originalSubject = QStringLiteral("Mitgliedsausweis fehlt");
    tickets[2].subjectIsTranslated = true;
    return tickets;
}

// Stands in for the ticket views' calls while the scene lives: nothing answers unless told
// (the views stay loading or sending); downloads point nowhere.
class GalleryTicketCalls : public TicketCalls
{
public:
    GalleryTicketCalls() { Swappable::putStandIn<TicketCalls>(*this); }
    ~GalleryTicketCalls() override { Swappable::endStandIn<TicketCalls>(*this); }

    // Each load of the list answers the next of these (nothing: a failed load); the last one
    // stays.
    QList<std::optional<QList<Ticket>>> lists;
    // The comments answer this at once (nothing: a failed load).
    std::optional<std::optional<TicketCommentsResponse>> comments;

    QCoro::Task<std::optional<TicketListResponse>> getMyTickets(QString) override
    {
        if (lists.isEmpty())
            return galleryNever<TicketListResponse>();
        const std::optional<QList<Ticket>> tickets =
            lists.size() > 1 ? lists.takeFirst() : lists.first();
        std::optional<TicketListResponse> answer;
        if (tickets)
            answer = TicketListResponse{*tickets};
        return galleryReady(answer);
    }
    QCoro::Task<std::optional<TicketCommentsResponse>> getComments(QString, qint64) override
    {
        if (!comments)
            return galleryNever<TicketCommentsResponse>();
        return galleryReady(*comments);
    }
    QCoro::Task<std::optional<TicketComment>> addComment(QString, QString, qint64) override
    {
        return galleryNever<TicketComment>();
    }
    QCoro::Task<std::optional<TicketAttachment>> uploadAttachment(QString, qint64) override
    {
        return galleryNever<TicketAttachment>();
    }
    QString downloadUrl(qint64 id) override
    {
        return QStringLiteral("https://example.invalid/api/tickets/download.php?attachment_id=")
               + QString::number(id);
    }
};

// The stand-in for one scene; the list loads answer `lists` in turn.
GalleryTicketCalls &galleryCalls(GalleryScene &scene,
                                 QList<std::optional<QList<Ticket>>> lists = {})
{
    auto &calls = scene.hold(std::make_unique<GalleryTicketCalls>());
    calls.lists = std::move(lists);
    return calls;
}

// The section on a page of its own, as the dashboard shows it.
TicketsSection *gallerySection(GalleryScene &scene)
{
    auto *page = new Page();
    page->setAutoFillBackground(true);
    QPalette background = page->palette();
    background.setColor(QPalette::Window, QColor(0xF5, 0xF7, 0xFA));
    page->setPalette(background);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *section = new TicketsSection(QStringLiteral("M12345"), page);
    layout->addWidget(section);
    scene.push(page);
    section->startPolling();
    return section;
}

TicketComment galleryComment(qint64 id, const char *name, const char *role, const char *text,
                             std::chrono::minutes ago)
{
    TicketComment comment;
    comment.id = id;
    comment.userName = QString::fromUtf8(name);
    comment.userRole = QString::fromLatin1(role);
    comment.comment = QString::fromUtf8(text);
    comment.createdAt = galleryAgo(ago);
    return comment;
}

TicketAttachment galleryAttachment(qint64 id, const char *name, qint64 size)
{
    TicketAttachment attachment;
    attachment.id = id;
    attachment.originalFilename = QString::fromUtf8(name);
    attachment.filesize = size;
    attachment.uploadedAt = QDateTime(QDate(2025, 3, 9), QTime(10, 5));
    return attachment;
}

TicketCommentsResponse galleryConversation(bool withTranslation)
{
    TicketCommentsResponse response;
    response.comments = {
        galleryComment(1, "Max Mustermann", "mitglied",
                       "Im März wurde mein Beitrag zweimal abgebucht.", 3 * 24 * 60min),
        galleryComment(2, "Kai Brandt", "kassierer",
                       "Danke für Ihre Nachricht! Ich sehe mir die Buchungen an und melde mich "
                       "bis morgen bei Ihnen.",
                       26 * 60min),
        galleryComment(3, "Max Mustermann", "", "Vielen Dank!", 25 * 60min),
        galleryComment(4, "Mara Ilic", "schatzmeister",
                       "The second payment has been refunded today.", 65min),
        galleryComment(5, "Mara Ilic", "vorsitzer", "Is there anything else we can do?", 5min),
    };
    response.comments[3].isTranslated = true;
    response.comments[3].originalComment =
        QStringLiteral("Die zweite Zahlung wurde heute erstattet.");
    response.comments[4].isTranslated = true;
    response.comments[4].originalComment = QStringLiteral("Können wir sonst noch etwas tun?");
    response.attachments = {
        galleryAttachment(7, "kontoauszug_maerz.pdf", 1536),
        galleryAttachment(8, "foto.JPEG", 2'400'000),
        galleryAttachment(9, "notiz.txt", 512),
        galleryAttachment(10, "belege.zip", 10'485'760),
        galleryAttachment(11, "archiv.tar.gz", 1'048'575),
        galleryAttachment(12, "README", 0),
    };
    if (withTranslation) {
        TicketTranslation translation;
        translation.subject = QStringLiteral("Fee debited twice");
        translation.originalSubject = QStringLiteral("Beitrag doppelt abgebucht");
        translation.subjectIsTranslated = true;
        translation.message = QStringLiteral(
            "In March my membership fee was debited twice from my account. Please check and "
            "refund the second amount.");
        translation.originalMessage = galleryTickets().first().message;
        translation.messageIsTranslated = true;
        response.ticketTranslation = translation;
    }
    return response;
}

Ticket galleryDetailsTicket(const char *status = "in_progress")
{
    Ticket ticket = galleryTickets().first();
    ticket.status = QString::fromLatin1(status);
    ticket.categoryName = QStringLiteral("Finanzen");
    ticket.adminName = QStringLiteral("Kai Brandt");
    ticket.createdAt = galleryAgo(3 * 24 * 60min);
    ticket.updatedAt = galleryAgo(65min);
    if (ticket.status == QLatin1String("done"))
        ticket.closedAt = galleryAgo(30min);
    return ticket;
}

enum class GalleryComments { Never, Failed, Empty, Filled, Translated };

MemberTicketDetailsDialog *galleryDetails(GalleryScene &scene, GalleryComments comments,
                                          int tab = 0, const char *status = "in_progress")
{
    GalleryTicketCalls &calls = galleryCalls(scene);
    switch (comments) {
    case GalleryComments::Never:
        break;
    case GalleryComments::Failed:
        calls.comments = std::optional<TicketCommentsResponse>();
        break;
    case GalleryComments::Empty:
        calls.comments = std::optional<TicketCommentsResponse>(TicketCommentsResponse{});
        break;
    case GalleryComments::Filled:
    case GalleryComments::Translated:
        calls.comments = std::optional<TicketCommentsResponse>(
            galleryConversation(comments == GalleryComments::Translated));
        break;
    }
    auto *page =
        new MemberTicketDetailsDialog(galleryDetailsTicket(status), QStringLiteral("M12345"));
    scene.push(page);
    page->showTab(tab);
    return page;
}

class GalleryFilePicker : public FilePicker
{
public:
    QCoro::Task<QStringList> pickFiles(Request) override
    {
        co_return QStringList{QStringLiteral("/tmp/scan.pdf")};
    }
};

} // namespace

GALLERY_ENTRY(ticketsSectionLoading, "tickets_section_loading")
{
    galleryCalls(scene);
    gallerySection(scene);
}

GALLERY_ENTRY(ticketsSectionList, "tickets_section_list")
{
    galleryCalls(scene, {galleryTickets()});
    gallerySection(scene);
}

GALLERY_ENTRY(ticketsSectionFiltered, "tickets_section_filtered")
{
    galleryCalls(scene, {galleryTickets()});
    gallerySection(scene)->setFilter(QStringLiteral("open"));
}

GALLERY_ENTRY(ticketsSectionEmpty, "tickets_section_empty")
{
    galleryCalls(scene, {QList<Ticket>()});
    gallerySection(scene);
}

GALLERY_ENTRY(ticketsSectionFailed, "tickets_section_failed")
{
    galleryCalls(scene, {std::nullopt});
    gallerySection(scene);
}

GALLERY_ENTRY(ticketsSectionFailedWithList, "tickets_section_failed_with_list")
{
    // The first load brings the list, the reload fails: the cards stay under the error line.
    galleryCalls(scene, {galleryTickets(), std::nullopt});
    gallerySection(scene)->reload();
}

GALLERY_ENTRY(ticketDetailsCommentsLoading, "ticket_details_comments_loading")
{
    galleryDetails(scene, GalleryComments::Never);
}

GALLERY_ENTRY(ticketDetailsCommentsFailed, "ticket_details_comments_failed")
{
    galleryDetails(scene, GalleryComments::Failed);
}

GALLERY_ENTRY(ticketDetailsCommentsEmpty, "ticket_details_comments_empty")
{
    galleryDetails(scene, GalleryComments::Empty);
}

GALLERY_ENTRY(ticketDetailsCommentsFilled, "ticket_details_comments_filled")
{
    auto *page = galleryDetails(scene, GalleryComments::Filled);
    // One translated comment switched to its original.
    page->commentsTab()->toggleRequested(5);
}

GALLERY_ENTRY(ticketDetailsCommentsSending, "ticket_details_comments_sending")
{
    auto *page = galleryDetails(scene, GalleryComments::Filled);
    page->commentsTab()->replyField()->setPlainText(
        QStringLiteral("Vielen Dank, das Geld ist angekommen."));
    page->sendReply();
}

GALLERY_ENTRY(ticketDetailsDocumentsLoading, "ticket_details_documents_loading")
{
    galleryDetails(scene, GalleryComments::Never, TicketDetailsHeader::DocumentsTab);
}

GALLERY_ENTRY(ticketDetailsDocumentsFailed, "ticket_details_documents_failed")
{
    galleryDetails(scene, GalleryComments::Failed, TicketDetailsHeader::DocumentsTab);
}

GALLERY_ENTRY(ticketDetailsDocumentsEmpty, "ticket_details_documents_empty")
{
    galleryDetails(scene, GalleryComments::Empty, TicketDetailsHeader::DocumentsTab);
}

GALLERY_ENTRY(ticketDetailsDocumentsFilled, "ticket_details_documents_filled")
{
    galleryDetails(scene, GalleryComments::Filled, TicketDetailsHeader::DocumentsTab);
}

GALLERY_ENTRY(ticketDetailsUploading, "ticket_details_uploading")
{
    PlatformRegistry::instance().set<FilePicker>(std::make_shared<GalleryFilePicker>());
    auto *page = galleryDetails(scene, GalleryComments::Filled, TicketDetailsHeader::DocumentsTab);
    page->pickAndUpload();
}

GALLERY_ENTRY(ticketDetailsPlain, "ticket_details_details_plain")
{
    galleryDetails(scene, GalleryComments::Filled, TicketDetailsHeader::DetailsTab);
}

GALLERY_ENTRY(ticketDetailsTranslated, "ticket_details_details_translated")
{
    galleryDetails(scene, GalleryComments::Translated, TicketDetailsHeader::DetailsTab, "done");
}

GALLERY_ENTRY(ticketDetailsOriginal, "ticket_details_details_original")
{
    auto *page = galleryDetails(scene, GalleryComments::Translated, TicketDetailsHeader::DetailsTab,
                                "waiting_member");
    page->detailsTab()->setShowOriginal(true);
}

GALLERY_ENTRY(ticketDetailsTintOpen, "ticket_details_tint_open")
{
    galleryDetails(scene, GalleryComments::Empty, TicketDetailsHeader::CommentsTab, "open");
}

GALLERY_ENTRY(ticketDetailsTintAuthority, "ticket_details_tint_waiting_authority")
{
    galleryDetails(scene, GalleryComments::Empty, TicketDetailsHeader::CommentsTab,
                   "waiting_authority");
}

GALLERY_ENTRY(ticketDetailsTintUnknown, "ticket_details_tint_unknown")
{
    galleryDetails(scene, GalleryComments::Empty, TicketDetailsHeader::CommentsTab, "archived");
}
