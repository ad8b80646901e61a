#include "demo_members.h"
#include "demo_tickets.h"
#include "fake_backend.h"
#include "plugins/linux_preferences_store.h"
#include "plugins/linux_secure_key_store.h"
#include "support/backend_environment.h"
#include "support/fake_file_picker.h"
#include "support/fake_launcher.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"

#include "services/api/api_service.h"
#include "services/core/device_key_service.h"
#include "services/net/http_request.h"
#include "services/net/network_resilience.h"
#include "services/platform/platform_registry.h"
#include "services/tickets/ticket_service.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/tickets/member_ticket_details_dialog.h"
#include "widgets/tickets/ticket_comment_bubble.h"
#include "widgets/tickets/ticket_comments_tab.h"
#include "widgets/tickets/ticket_details_header.h"
#include "widgets/tickets/ticket_documents_tab.h"
#include "widgets/tickets/ticket_reply_field.h"
#include "widgets/tickets/tickets_section.h"

#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {
const QString kTicketList = QStringLiteral("/api/tickets/list.php");
const QString kTicketComments = QStringLiteral("/api/tickets/comments/list.php");
const QString kTicketAdd = QStringLiteral("/api/tickets/comments/add.php");
const QString kTicketUpload = QStringLiteral("/api/tickets/upload.php");
const QString kTicketDownload = QStringLiteral("/api/tickets/download.php");
} // namespace

// A demo member's tickets end to end: the section and the details page through the ticket
// client against the fake backend's ticket routes over TLS, the member's token from the Secret
// Service of the private session.
class TicketFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        DemoTickets::install(backend);
        environment.emplace(backend);
        PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        PlatformRegistry::instance().set<PreferencesStore>(
            std::make_shared<LinuxPreferencesStore>());
        PlatformRegistry::instance().set<Launcher>(launcher);
        PlatformRegistry::instance().set<FilePicker>(picker);
        launcher->launchableSchemes = {QStringLiteral("https")};
        NetworkResilience::resetForTests();
        ApiService::resetForTests();
        DeviceKeyService::resetForTests();
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("fake-device-key"));
        TicketService::resetForTests();
        catalogue.emplace();
        ASSERT_TRUE(files.isValid());
    }

    void TearDown() override
    {
        delete navigator;
        HttpRequest::setStallLimitForTests(std::nullopt);
        catalogue.reset();
        TicketService::resetForTests();
        DeviceKeyService::resetForTests();
        ApiService::resetForTests();
        NetworkResilience::resetForTests();
        runTask(ApiService::instance().clearTokens(), 20s);
        PlatformRegistry::instance().remove<Launcher>();
        PlatformRegistry::instance().remove<FilePicker>();
        PlatformRegistry::instance().remove<SecureKeyStore>();
        PlatformRegistry::instance().remove<PreferencesStore>();
        environment.reset();
    }

    // Signs the member in (the token goes to the keyring) and shows the section as the
    // dashboard shows it.
    void showSection(const QString &member, const QString &token)
    {
        runTask(ApiService::instance().saveTokens(token, QStringLiteral("rt-demo"), member), 20s);
        auto *page = new Page();
        auto *layout = new QVBoxLayout(page);
        section = new TicketsSection(member, page);
        layout->addWidget(section);
        navigator = showNavigator(window, {900, 800}, page);
        section->startPolling();
    }

    void showDemoSection()
    {
        const QString member = QStringLiteral("M10001");
        showSection(member, DemoMembers::accessToken(member));
        ASSERT_TRUE(waitUntil([&] { return !section->isLoading(); }, 10s));
    }

    MemberTicketDetailsDialog *openCard(const QString &subject)
    {
        QListView *list = section->listView();
        int row = -1;
        for (int at = 0; at < section->tickets().size(); ++at) {
            if (section->tickets()[at].subject == subject)
                row = at;
        }
        EXPECT_GE(row, 0) << subject.toStdString();
        if (row < 0)
            return nullptr;
        const QRect card = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.center());
        MemberTicketDetailsDialog *page = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            page = qobject_cast<MemberTicketDetailsDialog *>(navigator->top());
            return page && !page->isLoading();
        }));
        return page;
    }

    QString snackbarText() const { return navigator->snackbar()->text(); }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(files.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::optional<ScopedCatalogue> catalogue;
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
    QTemporaryDir files;
    QWidget window;
    Navigator *navigator = nullptr;
    TicketsSection *section = nullptr;
};

TEST_F(TicketFlowTest, AMemberRepliesUploadsAndOpensAFileOfATicket)
{
    showDemoSection();
    EXPECT_EQ(section->face(), TicketsSection::Face::List);
    EXPECT_EQ(section->countByStatus(QStringLiteral("all")), 4);
    for (const char *code : {"open", "in_progress", "waiting_member", "done"})
        EXPECT_EQ(section->countByStatus(QString::fromLatin1(code)), 1) << code;
    const RecordedRequest listed = backend.requestsTo(kTicketList).first();
    EXPECT_EQ(listed.header("Authorization"), "Bearer demo-access-m10001");
    EXPECT_EQ(listed.header("X-Device-Key"), "fake-device-key");

    MemberTicketDetailsDialog *page = openCard(QStringLiteral("Beitrag doppelt abgebucht"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->commentsTab()->bubbles().size(), 3);
    EXPECT_TRUE(page->commentsTab()->bubbles().first()->isStaff());
    EXPECT_FALSE(page->commentsTab()->bubbles()[1]->isStaff());
    EXPECT_EQ(page->attachments().size(), 1);

    // A reply, trimmed; the server keeps it.
    page->commentsTab()->replyField()->setPlainText(QStringLiteral("  Vielen Dank!  "));
    QTest::mouseClick(page->commentsTab()->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return snackbarText() == QStringLiteral("Antwort gesendet"); }));
    ASSERT_EQ(page->commentsTab()->bubbles().size(), 4);
    EXPECT_EQ(page->commentsTab()->bubbles().last()->shownText(), QStringLiteral("Vielen Dank!"));
    EXPECT_EQ(page->commentsTab()->replyField()->text(), QString());

    // An upload from the file picker, sent as a form over the system's roots.
    picker->answers = {{writeFile(QStringLiteral("scan.pdf"), "%PDF-1.4 scan")}};
    page->showTab(TicketDetailsHeader::DocumentsTab);
    QTest::mouseClick(page->documentsTab()->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return snackbarText() == QStringLiteral("scan.pdf hochgeladen"); }));
    EXPECT_FALSE(page->isUploading());
    EXPECT_EQ(page->documentsTab()->countText(), QStringLiteral("Dokumente (2)"));
    const RecordedRequest upload = backend.requestsTo(kTicketUpload).first();
    EXPECT_EQ(DemoTickets::readUpload(upload).ticketId, QStringLiteral("101"));
    EXPECT_EQ(DemoTickets::readUpload(upload).bytes, "%PDF-1.4 scan");
    EXPECT_EQ(upload.header("User-Agent"), "KALVORO-Mitglieder-Android/1.0");

    // Opening the new file hands its address to the browser; the app fetches nothing.
    const TicketAttachment stored = page->attachments().last();
    EXPECT_EQ(stored.originalFilename, QStringLiteral("scan.pdf"));
    EXPECT_EQ(stored.filesize, 13);
    page->openAttachment(stored);
    ASSERT_TRUE(waitUntil([&] { return !launcher->launched.isEmpty(); }));
    EXPECT_EQ(launcher->launched.first(),
              QUrl(backend.baseUrl() + kTicketDownload + QStringLiteral("?attachment_id=")
                   + QString::number(stored.id)));
    EXPECT_TRUE(backend.requestsTo(kTicketDownload).isEmpty());

    // Closing the page reloads the list; the ticket opened again shows what was added.
    const qsizetype listsBefore = backend.requestsTo(kTicketList).size();
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] {
        return backend.requestsTo(kTicketList).size() == listsBefore + 1 && !section->isLoading();
    }));
    page = openCard(QStringLiteral("Beitrag doppelt abgebucht"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->comments().size(), 4);
    EXPECT_EQ(page->attachments().size(), 2);
    EXPECT_EQ(backend.requestsTo(kTicketAdd).size(), 1);
}

TEST_F(TicketFlowTest, AnUploadServerThatFallsSilentFreesThePage)
{
    HttpRequest::setStallLimitForTests(300ms);
    showDemoSection();
    MemberTicketDetailsDialog *page = openCard(QStringLiteral("Mitgliedsausweis nicht erhalten"));
    ASSERT_NE(page, nullptr);

    FakeResponse silent = FakeResponse::json(R"({"success":true})");
    silent.delayMs = 60'000;
    backend.enqueue("POST", kTicketUpload, silent);
    picker->answers = {{writeFile(QStringLiteral("foto.jpg"), QByteArray(64 * 1024, 'j'))}};
    page->commentsTab()->attachRequested();
    ASSERT_TRUE(waitUntil([&] { return page->isUploading(); }));
    ASSERT_TRUE(
        waitUntil([&] { return snackbarText() == QStringLiteral("Upload fehlgeschlagen"); }, 10s));
    EXPECT_FALSE(page->isUploading());
    EXPECT_EQ(navigator->top(), page);
    EXPECT_TRUE(page->attachments().isEmpty());
    EXPECT_EQ(backend.requestsTo(kTicketUpload).size(), 1);
}

TEST_F(TicketFlowTest, ARefusedTokenShowsAFailureAndIsNotRetried)
{
    showSection(QStringLiteral("M10001"), QStringLiteral("stale-token"));
    ASSERT_TRUE(waitUntil([&] { return !section->isLoading(); }, 10s));
    EXPECT_EQ(section->face(), TicketsSection::Face::Error);
    EXPECT_TRUE(section->tickets().isEmpty());
    QTest::qWait(200);
    EXPECT_EQ(backend.requestsTo(kTicketList).size(), 1);
}
