/*
 * Takes chat files from the sheet through the picker to the server, and attachments from the
 * server to the viewer. showOptions() leads to pick(), and runPick() checks the chosen files and
 * goes straight on to runUpload(), so there is no separate send step. Downloads run on their own
 * path and touch neither the selection nor the upload flag. Each coroutine takes a StillShown of
 * the context before it first waits and checks it after waiting, before it uses members again.
 * Outcomes leave as signals, and technical details go to the log.
 */
#include "widgets/chat/live_chat_attachments.h"

#include "l10n/app_localizations.h"
#include "services/chat/chat_service.h"
#include "services/chat/live_chat_client.h"
#include "services/core/logger_service.h"
#include "services/core/user_friendly_error.h"
#include "services/platform/file_picker.h"
#include "utils/coro/detach.h"
#include "utils/download_files.h"
#include "widgets/chat/chat_attachment_sheet.h"
#include "widgets/kit/file_viewing.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/still_shown.h"

#include <QFileInfo>
#include <QLineEdit>

LiveChatAttachments::LiveChatAttachments(QWidget *context, QLineEdit *input,
                                         QString mitgliedernummer, QString memberName)
    : QObject(context)
    , m_context(context)
    , m_input(input)
    , m_mitgliedernummer(std::move(mitgliedernummer))
    , m_memberName(std::move(memberName))
{}

const QStringList &LiveChatAttachments::extensions()
{
    static const QStringList extensions = {QStringLiteral("pdf"), QStringLiteral("png"),
                                           QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                           QStringLiteral("txt")};
    return extensions;
}

void LiveChatAttachments::setConversation(std::optional<qint64> conversationId)
{
    m_conversationId = conversationId;
}

void LiveChatAttachments::log(const QString &message) const
{
    LoggerService::instance().error(message, QStringLiteral("CHAT"));
}

// Emits even when the value stays the same, so listeners have to accept repeats.
void LiveChatAttachments::setUploading(bool uploading)
{
    m_uploading = uploading;
    Q_EMIT uploadingChanged(uploading);
}

void LiveChatAttachments::showOptions(bool loading)
{
    if (loading || m_uploading || !m_context)
        return;
    Navigator *nav = Navigator::of(m_context);
    if (!nav)
        return;
    auto *sheet = new ChatAttachmentSheet;
    connect(sheet, &QDialog::accepted, this, &LiveChatAttachments::pick);
    nav->showDialog(sheet, DialogOptions{true, DialogPlacement::BottomSheet});
}

void LiveChatAttachments::pick()
{
    if (!StillShown(m_context))
        return;
    detach(runPick(), "CHAT");
}

QCoro::Task<> LiveChatAttachments::runPick()
{
    StillShown shown(m_context);
    const AppLocalizations *texts = AppLocalizations::of(m_context);
    // Worded before the wait, so the failure paths after it need no second look at the
    // translations.
    const QString failureText =
        texts ? texts->errorPickingFiles() : QStringLiteral("Fehler beim Auswählen der Dateien");
    FilePicker::Request request;
    request.parent = m_context->window();
    request.extensions = extensions();
    request.filterName = texts ? texts->documents() : QString();
    request.multiple = true;
    const FilePicker::Picked pickedAnswer = co_await FilePicker::pick(request);
    if (!shown)
        co_return;
    if (pickedAnswer.failure) {
        log(QStringLiteral("LiveChat: File picker error: ") + *pickedAnswer.failure);
        Q_EMIT errorNotice(failureText);
        co_return;
    }
    QStringList picked = pickedAnswer.files;
    if (picked.isEmpty())
        co_return;
    // Files past the fifth are dropped without a notice, and only those kept count towards the
    // size: of seven picked, the last two are not looked at.
    picked = picked.mid(0, maxFilesPerPick);
    qint64 total = 0;
    for (const QString &path : picked) {
        const QFileInfo info(path);
        // One missing path or one folder rejects the whole pick; the earlier selection stays,
        // since m_selectedFiles is replaced only after the checks.
        if (!info.exists() || !info.isFile()) {
            log(QStringLiteral("LiveChat: File picker error: cannot read ") + info.fileName());
            Q_EMIT errorNotice(failureText);
            co_return;
        }
        total += info.size();
    }
    // The limit itself is allowed: 52428800 bytes, which is 50 times 1024 times 1024, pass, and
    // one byte more is refused.
    if (total > maxPickBytes) {
        Q_EMIT errorNotice(QStringLiteral("Max: 50 MB"));
        co_return;
    }
    m_selectedFiles = picked;
    Q_EMIT filesChanged(m_selectedFiles);
    co_await runUpload();
}

void LiveChatAttachments::removeFile(int index)
{
    if (index < 0 || index >= m_selectedFiles.size())
        return;
    m_selectedFiles.removeAt(index);
    Q_EMIT filesChanged(m_selectedFiles);
}

QCoro::Task<> LiveChatAttachments::runUpload()
{
    // Without a conversation the picked files stay selected and nothing is sent; m_uploading keeps
    // a second upload from starting beside the first.
    if (m_selectedFiles.isEmpty() || !m_conversationId || m_uploading || !m_input)
        co_return;
    StillShown shown(m_context);
    const AppLocalizations *texts = AppLocalizations::of(m_context);
    const QString failureText =
        texts ? texts->errorUploading() : QStringLiteral("Fehler beim Hochladen");
    setUploading(true);
    // Copied before the wait, so the announcement goes to the conversation the files were uploaded
    // to, even if setConversation() is called meanwhile.
    const qint64 conversation = *m_conversationId;
    const QString typed = m_input->text().trimmed();
    std::optional<QString> message;
    if (!typed.isEmpty())
        message = typed;
    const ServiceAnswer<LiveChatClient::Uploaded> answer = co_await LiveChatClient::upload(
        conversation, m_selectedFiles, message, m_mitgliedernummer, m_memberName);
    if (!shown)
        co_return;
    if (answer && answer->entry) {
        // Cleared only once the server's entry is back; a refusal or failure leaves both the typed
        // text and the files in place.
        m_input->clear();
        m_selectedFiles.clear();
        Q_EMIT filesChanged(m_selectedFiles);
        Q_EMIT uploaded(*answer->entry);
        if (m_connected)
            ChatService::instance().sendMessage(conversation, answer->announcement);
    } else if (answer || answer.refused()) {
        // Also reached by an answer that succeeded but carries no entry; failureText steps in when
        // there is no refusal message.
        Q_EMIT errorNotice(answer.refusalMessage().value_or(failureText));
    } else {
        log(QStringLiteral("LiveChat: Upload error: ") + answer.failure().text());
        Q_EMIT errorNotice(getUserFriendlyError(AppLocalizations::of(m_context), answer.failure(),
                                                QStringLiteral("CHAT")));
    }
    // Success, refusal and failure all end here. A new early exit while the context is still shown
    // must reset the flag too, or later uploads are turned away by the check at the top.
    setUploading(false);
}

void LiveChatAttachments::download(const LiveChatAttachment &attachment)
{
    detach(runDownload(attachment), "CHAT");
}

// Takes the attachment by value: the coroutine outlives the call to download(), and a reference
// could dangle after the first wait.
QCoro::Task<> LiveChatAttachments::runDownload(LiveChatAttachment attachment)
{
    StillShown shown(m_context);
    const AppLocalizations *texts = AppLocalizations::of(m_context);
    const QString downloadFailed =
        texts ? texts->errorDownloading() : QStringLiteral("Fehler beim Herunterladen");
    const QString notLoaded =
        texts ? texts->fileNotLoaded() : QStringLiteral("Datei konnte nicht geladen werden");
    if (!attachment.hasId) {
        Q_EMIT errorNotice(texts ? texts->attachmentIdMissing()
                                 : QStringLiteral("Attachment ID fehlt"));
        log(QStringLiteral("LiveChat: Download failed - attachment has no id"));
        co_return;
    }
    const ServiceAnswer<LiveChatClient::Downloaded> answer =
        co_await LiveChatClient::download(attachment.id, m_mitgliedernummer);
    if (!shown)
        co_return;
    // Refusals come first because they may bring their own wording; failure() is read only for
    // answers that are neither refused nor successful.
    if (answer.refused()) {
        Q_EMIT errorNotice(answer.refusalMessage().value_or(downloadFailed));
        co_return;
    }
    if (!answer) {
        showDownloadFailure(answer.failure());
        co_return;
    }
    if (!answer->content || !answer->filename) {
        Q_EMIT errorNotice(notLoaded);
        co_return;
    }
    // The server's name is only ever used as a safe base name, in the private folder.
    const QString name = DownloadFiles::safeName(*answer->filename);
    const ServiceAnswer<QString> saved = LiveChatClient::saveAttachment(name, *answer->content);
    if (!saved) {
        showDownloadFailure(saved.failure());
        co_return;
    }
    const ServiceAnswer<void> opened = co_await FileViewing::open(m_context, saved.value(), name);
    if (shown && !opened)
        showDownloadFailure(opened.failure());
}

void LiveChatAttachments::showDownloadFailure(const ServiceFailure &failure)
{
    log(QStringLiteral("LiveChat: Download error: ") + failure.text());
    Q_EMIT errorNotice(
        getUserFriendlyError(AppLocalizations::of(m_context), failure, QStringLiteral("CHAT")));
}

// Sets the selection and the flag directly and emits both signals, without the pick's checks and
// without an upload.
void LiveChatAttachments::showFiles(QStringList files, bool uploading)
{
    m_selectedFiles = std::move(files);
    Q_EMIT filesChanged(m_selectedFiles);
    setUploading(uploading);
}
