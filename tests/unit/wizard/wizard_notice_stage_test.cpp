/*
 * Drives the wizard's stage 3 page with clicks and direct calls, and checks what it saves,
 * uploads, deletes and tells the user. Two fixtures share a host that pushes the page onto a
 * navigator. Under the first, the page works against a scripted api whose uploads can be held and
 * let go one by one; under the second, its requests travel to a fake backend and a registration
 * double. A test opens the page with the answers and notices it is to know, acts, and waits before
 * reading the results. An entry in nexts shows that the wizard moved on, so an empty nexts and an
 * unchanged saves list together mean that the step was refused.
 */
#include "support/wizard_stage_fixture.h"

#include "fake_backend.h"
#include "fake_registration.h"
#include "l10n/app_localizations.h"
#include "screens/wizard/wizard_stufe_3_screen.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/wizard/wizard_service.h"
#include "support/backend_environment.h"
#include "support/fake_file_picker.h"
#include "support/fake_storage.h"
#include "support/fake_wizard_api.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "utils/swappable.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/snackbar.h"
#include "widgets/wizard/wizard_attachment_sheet.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using NoticeStageJson = WizardStageFixture::StageJson;

namespace {

// The upload fixture puts this value in the key store and also looks the applicant up by it on the
// server side. Both must use the same id, or the notices of the page and of the server would
// belong to different applicants.
const QString noticeStageId = QStringLiteral("0123456789abcdef0123");

// Builds the data as if it had been loaded from the server. The situation is taken unchecked, so a
// test can pass one that no tile offers, such as "rente". Without files the page starts with an
// empty list of notices.
WizardData noticeStageData(const char *situation, QList<WizardBescheidFile> files = {})
{
    WizardData data;
    data.answers = NoticeStageJson{{"finanzielle_situation", situation}};
    data.leistungsbescheidFiles = std::move(files);
    return data;
}

// The content is the letter n repeated, so only the name and the exact size matter to the tests.
// The file is closed when the function returns, and by then all its bytes are written for the page
// to read.
QString writeNoticeFile(const QTemporaryDir &dir, const QString &name, qint64 bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // Fatal gtest assertions work only in functions returning void, so a failed open is reported
    // through an empty path instead.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QByteArray(bytes, 'n'));
    return path;
}

} // namespace

// A window with stage 3 in it.
class WizardNoticeStageHost : public WizardStageFixture
{
protected:
    // Each call makes a new page and lets `page` point to it, so a test that opens several pops
    // the old one first. The third argument is an empty callback: whatever the page reports
    // through it has no effect here.
    WizardStufe3Screen *open(WizardData data)
    {
        page = new WizardStufe3Screen(std::move(data), next(), [] {});
        navigator->push(page);
        return page;
    }
    void pressNext() { press(page); }
    // Gives the text alone. Whether the bar is on screen at that moment is a separate question,
    // asked with isShowing().
    QString notice() const { return navigator->snackbar()->text(); }

    // Becomes null once the page is destroyed. After navigator->pop() a test must leave it alone
    // until open() has set it again.
    QPointer<WizardStufe3Screen> page;
};

// Stage 3 over scripted operations: what it refuses, what it saves, what a change of choice
// keeps, one run at a time.
class WizardNoticeStageTest : public WizardNoticeStageHost
{
};

TEST_F(WizardNoticeStageTest, ABenefitNeedsANoticeBeforeItIsSaved)
{
    // With no situation loaded, neither block is shown, and "Weiter" complains about the missing
    // choice before notices come into it.
    open(WizardData());
    EXPECT_EQ(page->shell()->state().title,
              QStringLiteral("Schritt 3 von 8 · Finanzielle Situation"));
    EXPECT_FALSE(page->exemptBlock()->isVisible());
    EXPECT_FALSE(page->regularBlock()->isVisible());
    pressNext();
    EXPECT_EQ(notice(), catalogue.texts()->wizardErrRequired());

    QTest::mouseClick(page->tiles().at(2), Qt::LeftButton); // alg1
    EXPECT_TRUE(page->exemptBlock()->isVisible());
    EXPECT_EQ(page->addTileTitle()->text(), QStringLiteral("Leistungsbescheid hochladen"));
    // The counter appears only with a first notice; an empty list shows no "0 / 20".
    EXPECT_FALSE(page->counterLabel()->isVisible());
    pressNext();
    EXPECT_EQ(notice(),
              QStringLiteral("Bitte lade den Leistungsbescheid hoch, bevor es weitergeht."));
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Warning);
    EXPECT_TRUE(api.saves.isEmpty());
    EXPECT_TRUE(api.calls.isEmpty()) << "a tap uploads nothing";

    // "nein" needs none.
    QTest::mouseClick(page->tiles().at(4), Qt::LeftButton);
    EXPECT_TRUE(page->regularBlock()->isVisible());
    pressNext();
    ASSERT_TRUE(waitUntil([&] { return !nexts.isEmpty(); }));
    // The whole body is compared as text, so a further key in the save, for example one for the
    // notices, would fail the test too.
    EXPECT_EQ(api.saves.last().second.dump(), R"({"finanzielle_situation":"nein"})");
}

TEST_F(WizardNoticeStageTest, LoadedNoticesShowAtOnceAndSaveWithoutAnUpload)
{
    // The loaded notice alone meets the demand for one, which is why the save below goes through
    // with no upload counted.
    open(noticeStageData("alg1", {{7, QStringLiteral("bescheid.PDF")}}));
    EXPECT_TRUE(page->tiles().at(2)->isSelected());
    EXPECT_EQ(page->counterLabel()->text(), QStringLiteral("1 / 20 Dokumente"));
    EXPECT_EQ(page->addTileTitle()->text(), QStringLiteral("Weiteres Dokument hinzufügen"));
    ASSERT_EQ(page->rowNames().size(), 1);
    EXPECT_EQ(page->rowNames().at(0)->text(), QStringLiteral("bescheid.PDF"));
    pressNext();
    ASSERT_TRUE(waitUntil([&] { return !nexts.isEmpty(); }));
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe3);
    EXPECT_EQ(api.saves.last().second.dump(), R"({"finanzielle_situation":"alg1"})");
    EXPECT_EQ(api.count(QStringLiteral("upload")), 0);
}

// A screen reader's action on a tile chooses it as a click does: "keine dieser Leistungen" after
// a saved benefit saves "nein", not the benefit marked before.
TEST_F(WizardNoticeStageTest, AScreenReadersActionChoosesATileAsAClickDoes)
{
    // Starting from a saved benefit makes a half-working action visible: if it only moved the mark
    // and left the answer as it was, the save at the end would still say "buergergeld".
    open(noticeStageData("buergergeld", {{7, QStringLiteral("bescheid.pdf")}}));
    QAccessibleInterface *none = QAccessible::queryAccessibleInterface(page->tiles().at(4));
    // Fatal, because the next lines dereference the interface.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->role(), QAccessible::RadioButton);
    none->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(page->tiles().at(4)->isSelected());
    EXPECT_FALSE(page->tiles().at(0)->isSelected());
    EXPECT_TRUE(page->regularBlock()->isVisible());
    pressNext();
    ASSERT_TRUE(waitUntil([&] { return !nexts.isEmpty(); }));
    EXPECT_EQ(api.saves.last().second.dump(), R"({"finanzielle_situation":"nein"})");
}

TEST_F(WizardNoticeStageTest, SwitchingToNoBenefitAndBackKeepsTheNotices)
{
    // Two notices, so that the order of the list can be checked after the switch as well as its
    // length.
    open(
        noticeStageData("sozialamt", {{1, QStringLiteral("a.pdf")}, {2, QStringLiteral("b.png")}}));
    QTest::mouseClick(page->tiles().at(4), Qt::LeftButton);
    EXPECT_FALSE(page->exemptBlock()->isVisible());
    EXPECT_TRUE(page->regularBlock()->isVisible());
    QTest::mouseClick(page->tiles().at(1), Qt::LeftButton);
    EXPECT_TRUE(page->exemptBlock()->isVisible());
    ASSERT_EQ(page->rowNames().size(), 2);
    EXPECT_EQ(page->rowNames().at(1)->text(), QStringLiteral("b.png"));
    // Hiding the block is a matter of display. No notice is deleted on the server when "nein" is
    // chosen, and none is uploaded again on the way back.
    EXPECT_TRUE(api.calls.isEmpty());
}

TEST_F(WizardNoticeStageTest, AnUnknownLoadedSituationMarksNothingAndIsSavedAsItIs)
{
    // No notice comes with this situation and the save still succeeds: the demand for a notice
    // does not extend to a value that the tiles don't offer. Saving it unchanged keeps the page
    // from overwriting an answer it doesn't know.
    open(noticeStageData("rente"));
    for (WizardChoiceCard *tile : page->tiles())
        EXPECT_FALSE(tile->isSelected());
    pressNext();
    ASSERT_TRUE(waitUntil([&] { return !nexts.isEmpty(); }));
    EXPECT_EQ(api.saves.last().second.dump(), R"({"finanzielle_situation":"rente"})");
}

// Needs no page or window, since fileIconName() is static.
TEST(WizardNoticeRows, TheIconFollowsTheLastExtension)
{
    struct Case
    {
        const char *name;
        const char *icon;
    };
    // The extension is what follows the last dot, compared without regard to case: "a.b.pdf"
    // counts as a PDF. The bare name "pdf" has no dot and so no extension. All the rest falls back
    // to the image icon, the empty name included.
    const Case cases[] = {
        {"bescheid.PDF", "picture_as_pdf"},
        {"a.b.pdf", "picture_as_pdf"},
        {"scan.jpeg", "image"},
        {"ohne_punkt", "image"},
        {"pdf", "image"},
        {"", "image"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WizardStufe3Screen::fileIconName(QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.icon))
            << c.name;
}

TEST_F(WizardNoticeStageTest, OneRunAtATimeAndWeiterWaitsForItsEnd)
{
    QTemporaryDir dir;
    const QString a = writeNoticeFile(dir, QStringLiteral("a.pdf"), 10);
    const QString b = writeNoticeFile(dir, QStringLiteral("b.pdf"), 10);
    open(noticeStageData("alg1", {{1, QStringLiteral("alt.pdf")}}));
    // Held uploads stay unanswered until they are released, which gives the test time to look at
    // the page in the middle of a run.
    api.hold(QStringLiteral("upload"));
    // An upload is answered with the full list of notices, the old one included, and not just with
    // the new file. The page takes over that list.
    api.uploadResult = WizardLeistungsbescheidUploadResult::success(
        {{1, QStringLiteral("alt.pdf")}, {2, QStringLiteral("a.pdf")}});
    // The run sends its files one after the other. While the answer for a.pdf is held, b.pdf has
    // not been sent, so exactly one call is waiting.
    page->uploadFiles({a, b});
    ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("upload")) == 1; }));
    EXPECT_TRUE(page->isUploading());
    EXPECT_FALSE(page->addTile()->isEnabled());
    EXPECT_FALSE(page->deleteButtons().at(0)->isEnabled());
    // These calls go past the disabled tile and button straight to the page. It has to turn them
    // down itself during a run, and the counts below stay at one upload and no deletion.
    page->uploadFiles({b});
    page->deleteFile({1, QStringLiteral("alt.pdf")});
    EXPECT_EQ(api.count(QStringLiteral("upload")), 1);
    EXPECT_EQ(api.count(QStringLiteral("delete")), 0);

    // "Weiter" is taken, and the save waits until the whole run has gone up.
    ASSERT_TRUE(page->shell()->nextButton()->isEnabled());
    pressNext();
    // There is no event to wait for when nothing should happen, so the event loop simply runs for
    // a while to give a premature save its chance.
    spinFor(50ms);
    EXPECT_TRUE(page->isBusy());
    EXPECT_TRUE(api.saves.isEmpty());
    EXPECT_TRUE(nexts.isEmpty());

    // Set before the release, because a held upload takes its answer at the moment it is let go.
    api.uploadResult = WizardLeistungsbescheidUploadResult::success({{1, QStringLiteral("alt.pdf")},
                                                                     {2, QStringLiteral("a.pdf")},
                                                                     {3, QStringLiteral("b.pdf")}});
    // Lifts the hold for good: b.pdf, sent after this, is answered without another release.
    api.release(QStringLiteral("upload"));
    ASSERT_TRUE(waitUntil([&] { return !nexts.isEmpty(); }));
    // One upload for a.pdf and one for b.pdf. A third would mean that the uploadFiles({b}) made
    // during the run had been queued instead of dropped.
    EXPECT_EQ(api.count(QStringLiteral("upload")), 2);
    EXPECT_EQ(page->files().size(), 3);
    EXPECT_EQ(api.saves.size(), 1);
    EXPECT_FALSE(page->isUploading());
    EXPECT_FALSE(page->isBusy());
}

TEST_F(WizardNoticeStageTest, WeiterDuringARunWithAFailedFileSavesNothing)
{
    QTemporaryDir dir;
    const QString a = writeNoticeFile(dir, QStringLiteral("a.pdf"), 10);
    const QString b = writeNoticeFile(dir, QStringLiteral("b.pdf"), 10);
    // Only the path is made, the file is never written, so reading it fails.
    const QString missing = dir.filePath(QStringLiteral("weg.pdf"));
    // A case without secondAnswer is one where the second file never reaches the api; the run then
    // ends on its own after the first answer.
    const struct
    {
        const char *name;
        QString second;
        // The answer to the second file's upload, when it is sent at all.
        std::optional<WizardLeistungsbescheidUploadResult> secondAnswer;
        QString notice;
    } cases[] = {
        {"refused by the server", b, WizardLeistungsbescheidUploadResult::error(409, std::nullopt),
         catalogue.texts()->wizardStufe3UploadLimitCount()},
        {"a file that cannot be read", missing, std::nullopt,
         catalogue.texts()->wizardStufe3UploadFailed()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(noticeStageData("alg1"));
        // The api lives through both cases and its counters go on, so calls are addressed relative
        // to this. In the first case base is 0 and the uploads are calls 0 and 1; in the second
        // base is 2 and only call 2 is made.
        const int base = api.count(QStringLiteral("upload"));
        // The first case ends with one successful save, so the second has to compare with 1 and
        // not with an empty list.
        const qsizetype saves = api.saves.size();
        // The case before left an entry here, which would pass for a step forward in this one.
        nexts.clear();
        api.hold(QStringLiteral("upload"));
        api.uploadResult =
            WizardLeistungsbescheidUploadResult::success({{2, QStringLiteral("a.pdf")}});
        page->uploadFiles({a, c.second});
        ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("upload")) == 1; }));
        // Nothing is uploaded yet: the run decides, not the empty list.
        pressNext();
        spinFor(20ms);
        EXPECT_TRUE(page->isBusy());
        // Lets go of this one call only. The hold stays in force, so the second upload waits in
        // its turn.
        api.releaseCall(QStringLiteral("upload"), base);
        if (c.secondAnswer) {
            // Both conditions are needed before the answer is exchanged: the count proves that the
            // second upload was made, and the waiting one that it has not been answered yet.
            ASSERT_TRUE(waitUntil([&] {
                return api.count(QStringLiteral("upload")) == base + 2
                       && api.waiting(QStringLiteral("upload")) == 1;
            }));
            api.uploadResult = *c.secondAnswer;
            api.releaseCall(QStringLiteral("upload"), base + 1);
        }
        // isUploading() ends with the run and isBusy() with the pending "Weiter". Only when both
        // are down has the page decided not to save.
        ASSERT_TRUE(waitUntil([&] { return !page->isUploading() && !page->isBusy(); }));
        spinFor(20ms);
        EXPECT_EQ(api.saves.size(), saves);
        EXPECT_TRUE(nexts.isEmpty());
        EXPECT_EQ(notice(), c.notice);
        EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Warning);
        // The failure of the second file does not undo the first: a.pdf stays in the list, and
        // this is what lets the next press succeed.
        EXPECT_EQ(page->files().size(), 1);
        // Pressed again, it saves the notice that went up.
        pressNext();
        ASSERT_TRUE(waitUntil([&] { return !nexts.isEmpty(); }));
        api.release(QStringLiteral("upload"));
        // Closes the page so that the next case starts with one of its own.
        navigator->pop();
    }
}

TEST_F(WizardNoticeStageTest, AnUploadEndingAfterThePageClosedChangesNothing)
{
    QTemporaryDir dir;
    const QString a = writeNoticeFile(dir, QStringLiteral("a.pdf"), 10);
    open(noticeStageData("alg1"));
    api.hold(QStringLiteral("upload"));
    // An error with a message, since an open page would show that text. A silent answer could not
    // tell a page that ignores it from one that reports it.
    api.uploadResult = WizardLeistungsbescheidUploadResult::error(500, QStringLiteral("kaputt"));
    page->uploadFiles({a});
    ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("upload")) == 1; }));
    // The page goes while its upload is still unanswered, and the release comes after. From here
    // on only the navigator may be asked, and its snackbar outlives the page.
    navigator->pop();
    api.release(QStringLiteral("upload"));
    spinFor(50ms);
    EXPECT_FALSE(navigator->snackbar()->isShowing());
}

// The upload run against the registration double over loopback: what is sent, and what each
// refusal shows.
class WizardNoticeUploadTest : public WizardNoticeStageHost
{
protected:
    void SetUp() override
    {
        // The base comes first because it sets up the scripted api, which is then taken out again
        // so that the page's calls reach the real service.
        WizardNoticeStageHost::SetUp();
        // The run goes to the registration service itself, not to the scripted answers.
        Swappable::endStandIn<WizardApi>(api);
        // The environment and the registration double are built on the running backend, so it must
        // be up before them. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        registration.emplace(backend);
        LoggerService::instance().resetForTests();
        DeviceKeyService::resetForTests();
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-4711"));
        WizardService::resetForTests();
        // Stored before the service is first used: it then takes this id from the key store and
        // makes none of its own.
        storage.keyStore->items.insert(SecureKeys::wizardAnonymousId, noticeStageId);
        picker = std::make_shared<FakeFilePicker>();
        // The fixture keeps the same picker it registers, so tests can queue answers in it and
        // read the requests afterwards.
        PlatformRegistry::instance().set<FilePicker>(picker);
        ASSERT_TRUE(dir.isValid());
        // The 15 bytes count in the total-size case, where they decide which of two files still
        // fits.
        small = writeNoticeFile(dir, QStringLiteral("a.pdf"), 15);
    }
    void TearDown() override
    {
        // The window and its page go first, while the services they use are still set up. The rest
        // is undone roughly in reverse, and the registration double and the environment end before
        // the backend they refer to.
        window.reset();
        PlatformRegistry::instance().remove<FilePicker>();
        WizardService::resetForTests();
        DeviceKeyService::resetForTests();
        LoggerService::instance().resetForTests();
        registration.reset();
        environment.reset();
        WizardNoticeStageHost::TearDown();
    }

    // Notices already on the server, and the page opened knowing them.
    void openWithNotices(int count, qint64 eachSize = 10)
    {
        // Ids count down from 9000, so two notices are 9000 "alt0.pdf" and 8999 "alt1.pdf". Both
        // sides get them in the same order, which the comparisons with serverNotices() rely on.
        // The size is recorded on the server side only, as the page's list has no place for it.
        QList<WizardBescheidFile> known;
        auto &applicant = registration->applicant(noticeStageId);
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("alt%1.pdf").arg(i);
            applicant.notices.append({9000 - i, name, QStringLiteral("alg1"), eachSize});
            known.append({9000 - i, name});
        }
        open(noticeStageData("alg1", known));
    }
    // Picks `paths` through the sheet and waits for the run's end.
    void pick(QStringList paths)
    {
        // The answer is queued before the sheet opens, because the picker takes it as soon as the
        // entry is clicked.
        picker->answers.append(paths);
        page->showAttachmentSheet();
        WizardAttachmentSheet *sheet = nullptr;
        // The window may still hold sheets of earlier picks, so the visible one is used.
        for (WizardAttachmentSheet *shown : window->findChildren<WizardAttachmentSheet *>()) {
            if (shown->isVisible())
                sheet = shown;
        }
        // A fatal failure here leaves pick() only; the calling test goes on to its own checks.
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet->documentsEntry(), Qt::LeftButton);
        // isUploading() is also false before the run has begun, so the emptied queue shows first
        // that the picker was asked. The longer limit leaves room for files of ten mebibytes.
        ASSERT_TRUE(
            waitUntil([&] { return picker->answers.isEmpty() && !page->isUploading(); }, 10s));
    }
    // Counts what the registration double took in. A request answered by a response queued in the
    // backend does not show up here.
    qsizetype uploadsSent() const { return registration->uploads().size(); }
    // Turns the server's records into the page's own type so that the two lists compare directly.
    // An applicant the double doesn't know gives an empty list.
    QList<WizardBescheidFile> serverNotices() const
    {
        QList<WizardBescheidFile> notices;
        if (const auto *applicant = registration->find(noticeStageId)) {
            for (const auto &notice : applicant->notices)
                notices.append({notice.id, notice.fileName});
        }
        return notices;
    }

    // Declared before the objects built on it, so it is destroyed after them.
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::optional<FakeRegistration> registration;
    FakeStorage storage;
    std::shared_ptr<FakeFilePicker> picker;
    QTemporaryDir dir;
    QString small;
};

TEST_F(WizardNoticeUploadTest, ANoticeGoesAsMultipartWithItsCategory)
{
    open(noticeStageData("alg1"));
    pick({small});
    ASSERT_EQ(uploadsSent(), 1);
    const auto parts = registration->uploads().first();
    // The parts are checked by position, so their order is part of what the test fixes: id,
    // category, then file.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts.at(0).name, QStringLiteral("anonymous_id"));
    EXPECT_EQ(parts.at(0).bytes, noticeStageId.toUtf8());
    EXPECT_EQ(parts.at(1).name, QStringLiteral("category"));
    EXPECT_EQ(parts.at(1).bytes, QByteArray("alg1"));
    EXPECT_EQ(parts.at(2).name, QStringLiteral("file"));
    EXPECT_EQ(parts.at(2).fileName, QStringLiteral("a.pdf"));
    // The type is the general one although the name ends in .pdf; the client does not derive it
    // from the extension.
    EXPECT_EQ(parts.at(2).contentType, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(parts.at(2).bytes.size(), 15);
    const RecordedRequest request =
        backend.requestsTo(QStringLiteral("/api/public/wizard/upload_leistungsbescheid.php"))
            .first();
    EXPECT_EQ(request.header("User-Agent"), QByteArray("KALVORO-Mitglied/1.0"));
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data"));

    // The page shows the list from the server's answer, with the id given there, and not one put
    // together from the picked paths.
    EXPECT_EQ(page->files(), serverNotices());
    EXPECT_EQ(page->counterLabel()->text(), QStringLiteral("1 / 20 Dokumente"));
    ASSERT_EQ(page->rowNames().size(), 1);
    EXPECT_EQ(page->rowNames().at(0)->text(), QStringLiteral("a.pdf"));
    // The dialog offered several files of the four kinds.
    ASSERT_EQ(picker->requests.size(), 1);
    EXPECT_TRUE(picker->requests.first().multiple);
    EXPECT_EQ(picker->requests.first().extensions,
              (QStringList{QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                           QStringLiteral("png")}));
}

TEST_F(WizardNoticeUploadTest, AFileOverTenMebibytesIsSkippedAndTheOthersGo)
{
    // The limit is inclusive: 10 * 1024 * 1024 = 10,485,760 bytes may go, one byte more may not.
    const QString exact = writeNoticeFile(dir, QStringLiteral("genau.pdf"), 10'485'760);
    const QString over = writeNoticeFile(dir, QStringLiteral("zu_gross.pdf"), 10'485'761);
    open(noticeStageData("buergergeld"));
    // The oversized file stands in the middle on purpose: a.pdf arriving as the second upload
    // shows that the run skips it and goes on.
    pick({exact, over, small});
    ASSERT_EQ(uploadsSent(), 2);
    EXPECT_EQ(registration->uploads().at(0).at(2).bytes.size(), 10'485'760);
    EXPECT_EQ(registration->uploads().at(1).at(2).fileName, QStringLiteral("a.pdf"));
    EXPECT_EQ(page->files().size(), 2);
    // The notice about the skipped file is still there at the end, although the file after it went
    // up. It is an error, whereas reaching the count limit is a warning.
    EXPECT_EQ(notice(), QStringLiteral("Datei zu groß. Maximal 10 MB."));
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
}

TEST_F(WizardNoticeUploadTest, TheTwentiethNoticeEndsTheRun)
{
    const QString second = writeNoticeFile(dir, QStringLiteral("b.pdf"), 15);
    const QString third = writeNoticeFile(dir, QStringLiteral("c.pdf"), 15);
    // 19 known notices and one success make 20, so the page stops by its own count before it sends
    // b.pdf.
    openWithNotices(19);
    pick({small, second, third});
    EXPECT_EQ(uploadsSent(), 1) << "the second and third are not sent";
    EXPECT_EQ(page->files().size(), 20);
    EXPECT_EQ(notice(), QStringLiteral("Limit erreicht: maximal 20 Dokumente."));
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Warning);
    EXPECT_FALSE(page->addTile()->isEnabled());
    EXPECT_EQ(page->addTileHint()->text(), QStringLiteral("Limit erreicht: maximal 20 Dokumente."));
    EXPECT_EQ(page->counterLabel()->text(), QStringLiteral("20 / 20 Dokumente"));
}

TEST_F(WizardNoticeUploadTest, EachRefusalShowsItsNoticeAndKeepsTheList)
{
    const QString second = writeNoticeFile(dir, QStringLiteral("b.pdf"), 15);
    const QString missing = dir.filePath(QStringLiteral("weg.pdf"));
    struct Case
    {
        const char *name;
        // Puts the server into the state of the case. It runs only after the page is open, so the
        // page knows nothing of what is added here.
        std::function<void()> arrange;
        QStringList files;
        QString notice;
        // Uploads the server saw, and the notices the page holds afterwards.
        int sent;
        int kept;
    };
    // The lambdas look the registration up when they run, because the loop replaces it for each
    // case and a reference taken here would dangle.
    const Case cases[] = {
        {"over 100 MB in all after a first success",
         [&] {
             // The total stands at 99,999,980 bytes. The first 15 make 99,999,995 and fit; the
             // second 15 would make 100,000,010 and are refused. Two uploads are sent, and the
             // page holds gross.pdf and a.pdf, having learned of the first from the answer.
             auto &applicant = registration->applicant(noticeStageId);
             applicant.notices.append(
                 {8000, QStringLiteral("gross.pdf"), QStringLiteral("alg1"), 100'000'000 - 20});
         },
         {small, second},
         QStringLiteral("Gesamtlimit 100 MB erreicht. Lösche eine bestehende Datei."),
         2,
         2},
        {"20 on the server already",
         [&] {
             // The page was opened with an empty list, so its own count does not stop it. It sends
             // one file, is refused, and leaves the other unsent.
             auto &applicant = registration->applicant(noticeStageId);
             for (int i = 0; i < 20; ++i)
                 applicant.notices.append({7000 + i, QStringLiteral("x.pdf"), {}, 10});
         },
         {small, second},
         QStringLiteral("Limit erreicht: maximal 20 Dokumente."),
         1,
         0},
        {"a server message",
         [&] {
             // The queued response is used up by the first file. Had the run gone on, the second
             // would have reached the registration double and made the count 1.
             backend.enqueue(
                 "POST", QStringLiteral("/api/public/wizard/upload_leistungsbescheid.php"),
                 FakeResponse::json(R"({"success":false,"message":"Virus gefunden"})", 422));
         },
         {small, second},
         QStringLiteral("Virus gefunden"),
         0,
         0},
        {"an unreadable file",
         [] {},
         {missing, small},
         QStringLiteral("Datei konnte nicht hochgeladen werden. Bitte erneut versuchen."),
         0,
         0},
        {"a stall after the answer's head",
         [&] {
             // The wait for the head is generous and the one for the body short, so it is the
             // stalled body that ends the upload.
             WizardService::Limits limits;
             limits.uploadHead = 2s;
             limits.uploadBody = 300ms;
             WizardService::setLimitsForTests(limits);
             registration->setStallUploads(true);
         },
         {small, second},
         QStringLiteral("Datei konnte nicht hochgeladen werden. Bitte erneut versuchen."),
         1,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new double for each case lets sent and kept be absolute numbers.
        registration.reset();
        registration.emplace(backend);
        backend.clearRequests();
        WizardService::resetForTests();
        open(noticeStageData("alg1"));
        c.arrange();
        // Taken after arrange(), so it includes what the case put on the server: 20 in the second
        // case, 0 in those that add nothing.
        const qsizetype before = serverNotices().size();
        pick(c.files);
        EXPECT_EQ(uploadsSent(), c.sent);
        EXPECT_EQ(notice(), c.notice);
        EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Warning);
        EXPECT_EQ(page->files().size(), c.kept);
        if (c.kept > 0) {
            EXPECT_EQ(page->files(), serverNotices());
        } else if (QString::fromLatin1(c.name)
                   != QLatin1String("a stall after the answer's head")) {
            // The refusal added nothing to the server either. The stalled case is left out, since
            // there the server took the upload in before its answer broke off.
            EXPECT_EQ(serverNotices().size(), before);
        }
        // The add tile works again.
        EXPECT_FALSE(page->isUploading());
        EXPECT_TRUE(page->addTile()->isEnabled());
        navigator->pop();
    }
}

TEST_F(WizardNoticeUploadTest, DeletingANoticeShowsWhatRemains)
{
    openWithNotices(2);
    ASSERT_EQ(page->deleteButtons().size(), 2);
    EXPECT_EQ(page->deleteButtons().at(0)->accessibleName(), QStringLiteral("Löschen"));
    QTest::mouseClick(page->deleteButtons().at(0), Qt::LeftButton);
    // A deletion sets the same isUploading() flag as a run of uploads, so the wait covers both the
    // shorter list and the end of the operation.
    ASSERT_TRUE(waitUntil([&] { return page->files().size() == 1 && !page->isUploading(); }));
    EXPECT_EQ(page->files(), serverNotices());
    EXPECT_EQ(page->rowNames().at(0)->text(), QStringLiteral("alt1.pdf"));

    // A refused deletion keeps the list and says so in red.
    backend.enqueue("POST", QStringLiteral("/api/public/wizard/delete_leistungsbescheid.php"),
                    FakeResponse::json(R"({"success":false})", 500));
    page->deleteFile(page->files().first());
    ASSERT_TRUE(waitUntil([&] { return navigator->snackbar()->isShowing(); }));
    ASSERT_TRUE(waitUntil([&] { return !page->isUploading(); }));
    EXPECT_EQ(page->files().size(), 1);
    EXPECT_EQ(notice(), catalogue.texts()->wizardStufe3UploadFailed());
    // The text is that of a failed upload, but here it comes as an error, where an upload shows it
    // as a warning.
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
}
