#include "widgets/tickets/member_ticket_details_dialog.h"

#include "l10n/app_localizations.h"
#include "services/platform/file_picker.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"
#include "services/tickets/ticket_service.h"
#include "utils/app_timer.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/tickets/ticket_calls.h"
#include "widgets/tickets/ticket_comments_tab.h"
#include "widgets/tickets/ticket_details_header.h"
#include "widgets/tickets/ticket_details_tab.h"
#include "widgets/tickets/ticket_documents_tab.h"
#include "widgets/tickets/ticket_reply_field.h"
#include "widgets/tickets/ticket_tab_bar.h"
#include "widgets/tickets/ticket_upload_box.h"

#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr const char *ticketDetailsTag = "TICKET";

} // namespace

MemberTicketDetailsDialog::MemberTicketDetailsDialog(Ticket ticket, QString mitgliedernummer,
                                                     QWidget *parent)
    : Page(parent)
    , m_ticket(std::move(ticket))
    , m_mitgliedernummer(std::move(mitgliedernummer))
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new TicketDetailsHeader(m_ticket, this);
    column->addWidget(m_header);

    m_tabs = new QStackedWidget(this);
    m_commentsTab = new TicketCommentsTab(m_tabs);
    m_documentsTab = new TicketDocumentsTab(m_tabs);
    m_detailsTab = new TicketDetailsTab(m_ticket, m_tabs);
    m_tabs->addWidget(m_commentsTab);
    m_tabs->addWidget(m_documentsTab);
    m_tabs->addWidget(m_detailsTab);
    column->addWidget(m_tabs, 1);

    connect(m_header->tabBar(), &QTabBar::currentChanged, m_tabs, &QStackedWidget::setCurrentIndex);
    connect(m_header, &TicketDetailsHeader::closeRequested, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->maybePop();
    });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_header, &TicketDetailsHeader::closeRequested);

    connect(m_commentsTab, &TicketCommentsTab::sendRequested, this,
            &MemberTicketDetailsDialog::sendReply);
    connect(m_commentsTab, &TicketCommentsTab::attachRequested, this,
            &MemberTicketDetailsDialog::pickAndUpload);
    connect(m_commentsTab, &TicketCommentsTab::toggleRequested, this,
            &MemberTicketDetailsDialog::toggleComment);
    connect(m_commentsTab, &TicketCommentsTab::retryRequested, this,
            &MemberTicketDetailsDialog::loadComments);
    connect(m_documentsTab, &TicketDocumentsTab::uploadRequested, this,
            &MemberTicketDetailsDialog::pickAndUpload);
    connect(m_documentsTab, &TicketDocumentsTab::openRequested, this,
            &MemberTicketDetailsDialog::openAttachment);
    connect(m_documentsTab, &TicketDocumentsTab::retryRequested, this,
            &MemberTicketDetailsDialog::loadComments);
    connect(m_detailsTab, &TicketDetailsTab::showOriginalToggled, this,
            [this] { m_detailsTab->setShowOriginal(!m_detailsTab->showOriginal()); });

    retranslate();
    loadComments();
}

const QStringList &MemberTicketDetailsDialog::uploadExtensions()
{
    static const QStringList extensions = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                           QStringLiteral("pdf"), QStringLiteral("txt"),
                                           QStringLiteral("zip")};
    return extensions;
}

bool MemberTicketDetailsDialog::isUploading() const
{
    return !m_uploadBox.isNull();
}

TicketUploadBox *MemberTicketDetailsDialog::uploadBox() const
{
    return m_uploadBox.data();
}

void MemberTicketDetailsDialog::retranslate()
{
    // The header and the tabs translate themselves.
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (texts)
        setAccessibleName(m_header->titleText());
}

void MemberTicketDetailsDialog::showTab(int tab)
{
    m_header->tabBar()->setCurrentIndex(tab);
}

int MemberTicketDetailsDialog::currentTab() const
{
    return m_tabs->currentIndex();
}

void MemberTicketDetailsDialog::showComments()
{
    if (m_loading) {
        m_commentsTab->showLoading();
        m_documentsTab->showLoading();
        return;
    }
    if (m_loadFailed) {
        m_commentsTab->showFailed();
        m_documentsTab->showFailed();
        return;
    }
    m_commentsTab->setComments(m_comments, m_untranslated);
    m_documentsTab->setAttachments(m_attachments);
}

void MemberTicketDetailsDialog::scrollCommentsToEndIfShown()
{
    if (isVisible() && m_tabs->currentWidget() == m_commentsTab
        && m_commentsTab->face() == TicketCommentsTab::Face::Comments)
        m_commentsTab->scrollToEnd();
}

void MemberTicketDetailsDialog::loadComments()
{
    detach(runLoadComments(), ticketDetailsTag);
}

QCoro::Task<> MemberTicketDetailsDialog::runLoadComments()
{
    StillShown shown(this);
    m_loading = true;
    m_loadFailed = false;
    showComments();
    const std::optional<TicketCommentsResponse> answer =
        co_await TicketCalls::instance().getComments(m_mitgliedernummer, m_ticket.id);
    if (!shown)
        co_return;
    m_loading = false;
    m_loadFailed = !answer;
    if (answer) {
        m_comments = answer->comments;
        m_attachments = answer->attachments;
        m_translation = answer->ticketTranslation;
        m_detailsTab->setTranslation(m_translation);
    }
    showComments();
    if (answer) {
        // After the frame that shows the comments.
        QPointer<MemberTicketDetailsDialog> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->scrollCommentsToEndIfShown();
            },
            Qt::QueuedConnection);
    }
}

void MemberTicketDetailsDialog::toggleComment(qint64 commentId)
{
    const bool showsOriginal = !m_untranslated.contains(commentId);
    if (showsOriginal)
        m_untranslated.insert(commentId);
    else
        m_untranslated.remove(commentId);
    m_commentsTab->setShowsOriginal(commentId, showsOriginal);
}

void MemberTicketDetailsDialog::sendReply()
{
    const QString text = m_commentsTab->replyField()->text().trimmed();
    if (text.isEmpty() || m_sending)
        return;
    detach(runSendReply(text), ticketDetailsTag);
}

QCoro::Task<> MemberTicketDetailsDialog::runSendReply(QString text)
{
    StillShown shown(this);
    m_sending = true;
    m_commentsTab->setSending(true);
    const std::optional<TicketComment> stored =
        co_await TicketCalls::instance().addComment(text, m_mitgliedernummer, m_ticket.id);
    if (!shown)
        co_return;
    m_sending = false;
    m_commentsTab->setSending(false);
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!stored) {
        // The text stays in the field for another try.
        if (texts)
            Snackbar::showError(this, texts->sendError());
        co_return;
    }
    m_comments.append(*stored);
    m_commentsTab->replyField()->clear();
    if (!m_loading && !m_loadFailed)
        m_commentsTab->setComments(m_comments, m_untranslated);
    AppTimer::singleShot(replyScrollDelay, this, [this] { scrollCommentsToEndIfShown(); });
    if (texts)
        Snackbar::showSuccess(this, texts->replySent());
}

void MemberTicketDetailsDialog::pickAndUpload()
{
    // One picker at a time; the upload box blocks the page while a file goes up.
    if (m_picking || m_uploadBox)
        return;
    detach(runUpload(), ticketDetailsTag);
}

QCoro::Task<> MemberTicketDetailsDialog::runUpload()
{
    StillShown shown(this);
    const AppLocalizations *texts = AppLocalizations::of(this);
    std::shared_ptr<FilePicker> picker = PlatformRegistry::instance().find<FilePicker>();
    if (!picker) {
        Console::line("TicketDetails", QStringLiteral("No file picker on this platform"));
        if (texts)
            Snackbar::showError(this, texts->uploadFailed());
        co_return;
    }
    FilePicker::Request request;
    request.parent = this;
    request.extensions = uploadExtensions();
    request.filterName = texts ? texts->documents() : QString();
    m_picking = true;
    const FilePicker::Picked pickedAnswer = co_await FilePicker::pick(request);
    if (pickedAnswer.failure)
        Console::line("TicketDetails", *pickedAnswer.failure);
    const QStringList &picked = pickedAnswer.files;
    if (!shown)
        co_return;
    m_picking = false;
    if (pickedAnswer.failure) {
        if (const AppLocalizations *shownTexts = AppLocalizations::of(this))
            Snackbar::showError(this, shownTexts->uploadFailed());
        co_return;
    }
    if (picked.isEmpty())
        co_return;

    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The box is held here as well: it is closed even when this page went away meanwhile.
    const QPointer<TicketUploadBox> box = new TicketUploadBox;
    m_uploadBox = box;
    DialogOptions options;
    options.dismissible = false;
    navigator->showDialog(box, options);

    const QString path = picked.first();
    const qint64 ticketId = m_ticket.id;
    const std::optional<TicketAttachment> stored =
        co_await TicketCalls::instance().uploadAttachment(path, ticketId);
    // Nothing of this page is read before it is known to be shown still.
    if (box)
        box->done(QDialog::Accepted);
    if (!shown)
        co_return;
    m_uploadBox = nullptr;
    texts = AppLocalizations::of(this);
    if (!stored) {
        if (texts)
            Snackbar::showError(this, texts->uploadFailed());
        co_return;
    }
    m_attachments.append(*stored);
    if (!m_loading && !m_loadFailed)
        m_documentsTab->setAttachments(m_attachments);
    if (texts)
        Snackbar::showSuccess(this, texts->fileUploaded(stored->originalFilename));
}

void MemberTicketDetailsDialog::openAttachment(const TicketAttachment &attachment)
{
    detach(runOpenAttachment(attachment), ticketDetailsTag);
}

QCoro::Task<> MemberTicketDetailsDialog::runOpenAttachment(TicketAttachment attachment)
{
    StillShown shown(this);
    const QUrl url(TicketCalls::instance().downloadUrl(attachment.id));
    bool opened = false;
    std::shared_ptr<Launcher> launcher = PlatformRegistry::instance().find<Launcher>();
    // The browser fetches the file itself: only the association's own https address goes there.
    if (launcher && TicketService::isAttachmentAddress(url)) {
        const bool canOpen = co_await launcher->canLaunch(url);
        if (!shown)
            co_return;
        if (canOpen) {
            const bool launched = co_await launcher->launch(url);
            if (!shown)
                co_return;
            opened = launched;
        }
    } else {
        Console::line("TicketDetails", QStringLiteral("Not handed to the browser: ")
                                           + url.toString(QUrl::RemoveQuery));
    }
    if (!opened) {
        if (const AppLocalizations *texts = AppLocalizations::of(this))
            Snackbar::showError(this, texts->openError());
    }
}
