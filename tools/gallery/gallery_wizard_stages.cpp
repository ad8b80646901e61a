// The membership wizard's stages 2 to 8: the choices empty and made, the notices each stage
// shows, a save under way and a failed one; stage 3's notices and refusals and its sheet;
// stage 5's previews and picker; the document page locked, opened, ticked, saving and after a
// failed launch.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "l10n/app_localizations.h"
#include "screens/wizard/wizard_document_accept_screen.h"
#include "screens/wizard/wizard_stufe_2_screen.h"
#include "screens/wizard/wizard_stufe_3_screen.h"
#include "screens/wizard/wizard_stufe_4_screen.h"
#include "screens/wizard/wizard_stufe_5_screen.h"
#include "services/platform/file_picker.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"
#include "services/wizard/wizard_service_api.h"
#include "utils/clock.h"
#include "utils/swappable.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"
#include "widgets/wizard/wizard_choice_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

using GalleryStagesJson = nlohmann::ordered_json;

// Sleeps far longer than any wait in this gallery, so a page that awaits it is still in its saving
// state when the picture is taken. It is a free function with by-value parameters: the suspended
// coroutine keeps no pointer to the GalleryStagesOps that started it, which is a local of the
// entry and is destroyed when the entry returns.
QCoro::Task<bool> galleryStagesHeldSave(WizardStep, WizardStageAnswers)
{
    co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return true;
}

// Finishes without suspending, so the awaiting page has its answer at once. The failure is a plain
// false, not an exception.
QCoro::Task<bool> galleryStagesFailedSave(WizardStep, WizardStageAnswers)
{
    co_return false;
}

// The upload's counterpart to the held save, free of any object for the same reason. The success
// with an empty value only gives the task a result to end with after the hour.
QCoro::Task<WizardLeistungsbescheidUploadResult> galleryStagesHeldUpload(QString, QString)
{
    co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return WizardLeistungsbescheidUploadResult::success({});
}

// Turns an empty message into no text at all, so the result tells "the server said nothing" apart
// from "the server said this". For example, refuseUploads(409) ends as error(409, nullopt), while
// a 422 with a message carries that message along.
QCoro::Task<WizardLeistungsbescheidUploadResult> galleryStagesRefusedUpload(int status,
                                                                            QString message)
{
    std::optional<QString> text;
    if (!message.isEmpty())
        text = message;
    co_return WizardLeistungsbescheidUploadResult::error(status, text);
}

QCoro::Task<bool> galleryStagesFailedLaunch(QUrl)
{
    co_return false;
}

// A launcher that cannot open anything.
class GalleryStagesLauncher : public Launcher
{
public:
    // Both calls answer false, so the outcome is a failure whether the caller asks canLaunch first
    // or goes straight to launch.
    QCoro::Task<bool> canLaunch(QUrl url) override { return galleryStagesFailedLaunch(url); }
    QCoro::Task<bool> launch(QUrl url) override { return galleryStagesFailedLaunch(url); }
};

// Stands in for the wizard's operations for one render: the real ones, with the saves or the
// uploads changed as told.
class GalleryStagesOps : public WizardServiceApi
{
public:
    GalleryStagesOps() { Swappable::putStandIn<WizardApi>(*this); }
    ~GalleryStagesOps() override { Swappable::endStandIn<WizardApi>(*this); }

    // These switches are read when saveStep or uploadLeistungsbescheid is called, not when the
    // page is built, so they must be set before the page is told to submit or upload.
    void holdSaves() { m_save = Change::held; }
    void failSaves() { m_save = Change::failed; }
    void holdUploads() { m_upload = Change::held; }
    // Without a message the default null string is stored, which later counts as empty and reaches
    // the page as no text.
    void refuseUploads(int status, QString message = QString())
    {
        m_upload = Change::failed;
        m_refusalStatus = status;
        m_refusalMessage = std::move(message);
    }

    // Not a coroutine itself: it picks a task and returns it. In the held and failed branches this
    // object is not touched again once the call has returned.
    QCoro::Task<bool> saveStep(WizardStep step, WizardStageAnswers data) override
    {
        if (m_save == Change::held)
            return galleryStagesHeldSave(step, std::move(data));
        if (m_save == Change::failed)
            return galleryStagesFailedSave(step, std::move(data));
        // Reached when an entry changes only the uploads, or nothing: the save then behaves as in
        // the base class.
        return WizardServiceApi::saveStep(step, std::move(data));
    }
    QCoro::Task<WizardLeistungsbescheidUploadResult>
    uploadLeistungsbescheid(QString path, QString category) override
    {
        if (m_upload == Change::held)
            return galleryStagesHeldUpload(std::move(path), std::move(category));
        // The message is copied, not moved, so a second file uploaded by the same page is refused
        // with the same text as the first.
        if (m_upload == Change::failed)
            return galleryStagesRefusedUpload(m_refusalStatus, m_refusalMessage);
        return WizardServiceApi::uploadLeistungsbescheid(std::move(path), std::move(category));
    }

private:
    // Saves and uploads each have their own switch, so changing one leaves the other at none,
    // which passes through to the base class.
    enum class Change { none, held, failed };
    Change m_save = Change::none;
    Change m_upload = Change::none;
    int m_refusalStatus = 0;
    QString m_refusalMessage;
};

// Pins the day the stage-5 previews count to for one render.
class GalleryStagesDay
{
public:
    // The initializer list reads the clock before the body pins it. Reading it after setFixed
    // would save the pinned day, and the destructor would then put that back instead of the
    // earlier time.
    GalleryStagesDay()
        : m_saved(Clock::now())
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(14, 5)));
    }
    ~GalleryStagesDay() { Clock::setFixed(m_saved); }

private:
    QDateTime m_saved;
};

// Fills only the answers and the uploaded notices; all other fields keep the defaults of
// WizardData.
WizardData galleryStagesData(GalleryStagesJson answers, QList<WizardBescheidFile> files = {})
{
    WizardData data;
    data.answers = std::move(answers);
    data.leistungsbescheidFiles = std::move(files);
    return data;
}

// Ids count up from 9001 and stay unique, while the three names repeat in turn. With a count of 20
// the last index is 19, giving id 9020 and name 19 % 3 = 1, the one with spaces and a dash. A
// count of 0 gives an empty list.
QList<WizardBescheidFile> galleryStagesNotices(int count)
{
    const QStringList names = {QStringLiteral("Bescheid_Jobcenter_2026.pdf"),
                               QStringLiteral("Seite 2 – Berechnung der Leistungen.jpg"),
                               QStringLiteral("Weiterbewilligung.PNG")};
    QList<WizardBescheidFile> files;
    for (int i = 0; i < count; ++i)
        files.append({9001 + i, names.at(i % names.size())});
    return files;
}

// A file of the given size in a folder that lives as long as the gallery.
QString galleryStagesFile(const QString &name, qint64 bytes)
{
    // Static because the path is used after this function returns: an ordinary local would delete
    // the folder, and the file with it, on the way out.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    // WriteOnly truncates a file left by an earlier call, so entries can share a name such as
    // "b.pdf". resize sets the length without any content being written; the QFile destructor
    // closes the file.
    if (file.open(QIODevice::WriteOnly))
        file.resize(bytes);
    return path;
}

// Going on does nothing, so a page that reaches this callback leads nowhere and stays the one on
// the scene.
WizardStagePage::Next galleryStagesNext()
{
    return [](WizardStageAnswers) {};
}

WizardStagePage::Back galleryStagesBack()
{
    return [] {};
}

} // namespace

// Stage 2.

GALLERY_ENTRY(wizardStufe2Empty, "wizard_stufe2_empty")
{
    scene.push(new WizardStufe2Screen(WizardData(), galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe2Chosen, "wizard_stufe2_chosen")
{
    // The inner pair starts with a string, so the JSON library reads the braces as an object with
    // one member, not as an array. The other entries build their answers the same way.
    scene.push(new WizardStufe2Screen(galleryStagesData({{"mitgliedsart", "foerdermitglied"}}),
                                      galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe2Required, "wizard_stufe2_required")
{
    // The pointer is kept because the page is still needed after the push: it goes on the scene
    // first and is then submitted with no choice made, which brings up the notice.
    auto *page = new WizardStufe2Screen(WizardData(), galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->submit();
}

GALLERY_ENTRY(wizardStufe2Saving, "wizard_stufe2_saving")
{
    // Declared before the page and alive until the entry ends, so the save started by submit()
    // goes to the held one. That save stays pending after this object is gone.
    GalleryStagesOps ops;
    ops.holdSaves();
    auto *page = new WizardStufe2Screen(galleryStagesData({{"mitgliedsart", "ordentlich"}}),
                                        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->submit();
}

GALLERY_ENTRY(wizardStufe2Failed, "wizard_stufe2_failed")
{
    GalleryStagesOps ops;
    ops.failSaves();
    auto *page = new WizardStufe2Screen(galleryStagesData({{"mitgliedsart", "ordentlich"}}),
                                        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->submit();
}

// Stage 3.

GALLERY_ENTRY(wizardStufe3Empty, "wizard_stufe3_empty")
{
    scene.push(new WizardStufe3Screen(WizardData(), galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe3RegularFee, "wizard_stufe3_regular_fee")
{
    scene.push(new WizardStufe3Screen(galleryStagesData({{"finanzielle_situation", "nein"}}),
                                      galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe3ExemptEmpty, "wizard_stufe3_exempt_empty")
{
    // An answer that calls for a notice, with the file list left empty; the next two entries show
    // the same stage with files.
    scene.push(new WizardStufe3Screen(galleryStagesData({{"finanzielle_situation", "buergergeld"}}),
                                      galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe3ThreeNotices, "wizard_stufe3_three_notices")
{
    scene.push(new WizardStufe3Screen(
        galleryStagesData({{"finanzielle_situation", "alg1"}}, galleryStagesNotices(3)),
        galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe3Twenty, "wizard_stufe3_twenty")
{
    scene.push(new WizardStufe3Screen(
        galleryStagesData({{"finanzielle_situation", "krankengeld"}}, galleryStagesNotices(20)),
        galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe3Uploading, "wizard_stufe3_uploading")
{
    GalleryStagesOps ops;
    ops.holdUploads();
    auto *page = new WizardStufe3Screen(
        galleryStagesData({{"finanzielle_situation", "sozialamt"}}, galleryStagesNotices(1)),
        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->uploadFiles({galleryStagesFile(QStringLiteral("neu.pdf"), 2048)});
    // The 300 ms are tiny beside the hour the upload is held, so it is still under way afterwards.
    scene.settle(std::chrono::milliseconds(300));
}

GALLERY_ENTRY(wizardStufe3UploadRequired, "wizard_stufe3_upload_required")
{
    auto *page = new WizardStufe3Screen(galleryStagesData({{"finanzielle_situation", "alg1"}}),
                                        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->submit();
}

GALLERY_ENTRY(wizardStufe3TooLarge, "wizard_stufe3_too_large")
{
    auto *page = new WizardStufe3Screen(galleryStagesData({{"finanzielle_situation", "alg1"}}),
                                        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->uploadFiles({galleryStagesFile(QStringLiteral("gross.pdf"), 10'485'761)});
}

GALLERY_ENTRY(wizardStufe3LimitCount, "wizard_stufe3_limit_count")
{
    GalleryStagesOps ops;
    // No message is given, so the page has only the status to choose its wording by. The 19
    // notices already there make the new file the twentieth.
    ops.refuseUploads(409);
    auto *page = new WizardStufe3Screen(
        galleryStagesData({{"finanzielle_situation", "alg1"}}, galleryStagesNotices(19)),
        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->uploadFiles({galleryStagesFile(QStringLiteral("b.pdf"), 2048)});
}

GALLERY_ENTRY(wizardStufe3LimitTotal, "wizard_stufe3_limit_total")
{
    GalleryStagesOps ops;
    // The file itself has just 2048 bytes, so the picture differs from the too-large one: the
    // refusal comes from the status, not from this file's size.
    ops.refuseUploads(413);
    auto *page = new WizardStufe3Screen(
        galleryStagesData({{"finanzielle_situation", "alg1"}}, galleryStagesNotices(3)),
        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->uploadFiles({galleryStagesFile(QStringLiteral("b.pdf"), 2048)});
}

GALLERY_ENTRY(wizardStufe3ServerMessage, "wizard_stufe3_server_message")
{
    GalleryStagesOps ops;
    // The one refusal that carries a server text, supplied in German and English through the
    // scene.
    ops.refuseUploads(
        422, scene.text({{"de", "Dateityp nicht erlaubt"}, {"en", "File type not allowed"}}));
    auto *page = new WizardStufe3Screen(galleryStagesData({{"finanzielle_situation", "alg1"}}),
                                        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->uploadFiles({galleryStagesFile(QStringLiteral("b.pdf"), 2048)});
}

GALLERY_ENTRY(wizardStufe3UploadFailed, "wizard_stufe3_upload_failed")
{
    GalleryStagesOps ops;
    // Zero is no HTTP status, so this refusal has neither a status nor a text to explain it. It
    // also equals the field's default, but the refusal is switched on by m_upload, so it still
    // takes effect.
    ops.refuseUploads(0);
    auto *page = new WizardStufe3Screen(galleryStagesData({{"finanzielle_situation", "alg1"}}),
                                        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->uploadFiles({galleryStagesFile(QStringLiteral("b.pdf"), 2048)});
}

GALLERY_ENTRY(wizardStufe3Sheet, "wizard_stufe3_sheet")
{
    auto *page = new WizardStufe3Screen(
        galleryStagesData({{"finanzielle_situation", "alg1"}}, galleryStagesNotices(1)),
        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    // The sheet is asked for only once the page is on the scene, and then gets 400 ms to appear.
    page->showAttachmentSheet();
    scene.settle(std::chrono::milliseconds(400));
}

// Stage 4.

GALLERY_ENTRY(wizardStufe4Empty, "wizard_stufe4_empty")
{
    scene.push(new WizardStufe4Screen(WizardData(), galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe4Chosen, "wizard_stufe4_chosen")
{
    // The day is given as a number here and as the string "1" in the saving entry, so the page is
    // fed both forms.
    scene.push(new WizardStufe4Screen(
        galleryStagesData({{"zahlungsmethode", "dauerauftrag"}, {"zahlungstag", 31}}),
        galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe4LoadedSepa, "wizard_stufe4_loaded_sepa")
{
    scene.push(new WizardStufe4Screen(
        galleryStagesData({{"zahlungsmethode", "sepa_lastschrift"}, {"zahlungstag", 15}}),
        galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe4Required, "wizard_stufe4_required")
{
    // Half an answer: the method is set but the day is missing, so submit() meets an incomplete
    // stage rather than an empty one.
    auto *page = new WizardStufe4Screen(galleryStagesData({{"zahlungsmethode", "ueberweisung"}}),
                                        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->submit();
}

GALLERY_ENTRY(wizardStufe4Saving, "wizard_stufe4_saving")
{
    GalleryStagesOps ops;
    ops.holdSaves();
    auto *page = new WizardStufe4Screen(
        galleryStagesData({{"zahlungsmethode", "ueberweisung"}, {"zahlungstag", "1"}}),
        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->submit();
}

GALLERY_ENTRY(wizardStufe4Failed, "wizard_stufe4_failed")
{
    GalleryStagesOps ops;
    ops.failSaves();
    auto *page = new WizardStufe4Screen(
        galleryStagesData({{"zahlungsmethode", "ueberweisung"}, {"zahlungstag", 15}}),
        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->submit();
}

// Stage 5, on 10 March 2026.

GALLERY_ENTRY(wizardStufe5Empty, "wizard_stufe5_empty")
{
    // Comes before the page, so the page is already built with the clock pinned. The same order
    // holds in each stage 5 entry.
    GalleryStagesDay day;
    scene.push(
        new WizardStufe5Screen(WizardData(), false, galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe5AbVerifizierung, "wizard_stufe5_ab_verifizierung")
{
    GalleryStagesDay day;
    scene.push(new WizardStufe5Screen(
        galleryStagesData({{"mitgliedschaftsbeginn_option", "ab_verifizierung"}}), false,
        galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe5Gruendungsdatum, "wizard_stufe5_gruendungsdatum")
{
    GalleryStagesDay day;
    scene.push(new WizardStufe5Screen(
        galleryStagesData({{"mitgliedschaftsbeginn_option", "gruendungsdatum"}}), false,
        galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe5FeeExempt, "wizard_stufe5_fee_exempt")
{
    GalleryStagesDay day;
    // Same answers as the entry before; only the flag changes from false to true, so a difference
    // between the two pictures comes from the fee exemption alone.
    scene.push(new WizardStufe5Screen(
        galleryStagesData({{"mitgliedschaftsbeginn_option", "gruendungsdatum"}}), true,
        galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe5DateMissing, "wizard_stufe5_date_missing")
{
    GalleryStagesDay day;
    // The option for another date is chosen but no date is stored with it, which is what submit()
    // is to complain about.
    auto *page = new WizardStufe5Screen(
        galleryStagesData({{"mitgliedschaftsbeginn_option", "anderes_datum"}}), false,
        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->submit();
}

GALLERY_ENTRY(wizardStufe5DatePicked, "wizard_stufe5_date_picked")
{
    GalleryStagesDay day;
    // The date is stored as year-month-day text and lies 115 days before the pinned 10 March 2026.
    scene.push(
        new WizardStufe5Screen(galleryStagesData({{"mitgliedschaftsbeginn_option", "anderes_datum"},
                                                  {"mitgliedschaftsbeginn_datum", "2025-11-15"}}),
                               false, galleryStagesNext(), galleryStagesBack()));
}

GALLERY_ENTRY(wizardStufe5Picker, "wizard_stufe5_picker")
{
    GalleryStagesDay day;
    auto *page = new WizardStufe5Screen(
        galleryStagesData({{"mitgliedschaftsbeginn_option", "anderes_datum"}}), false,
        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->pickDate();
    // The clock is still pinned during this wait, as the day object lives to the end of the entry.
    scene.settle(std::chrono::milliseconds(400));
}

GALLERY_ENTRY(wizardStufe5Saving, "wizard_stufe5_saving")
{
    GalleryStagesDay day;
    GalleryStagesOps ops;
    ops.holdSaves();
    auto *page = new WizardStufe5Screen(
        galleryStagesData({{"mitgliedschaftsbeginn_option", "ab_verifizierung"}}), false,
        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->submit();
}

GALLERY_ENTRY(wizardStufe5Failed, "wizard_stufe5_failed")
{
    GalleryStagesDay day;
    GalleryStagesOps ops;
    ops.failSaves();
    auto *page = new WizardStufe5Screen(
        galleryStagesData({{"mitgliedschaftsbeginn_option", "gruendungsdatum"}}), false,
        galleryStagesNext(), galleryStagesBack());
    scene.push(page);
    page->submit();
}

// The document stages.

namespace {

// The result of forStep is dereferenced without a check, so the step must be one that has a
// document; the entries below use stufe6, stufe7 and stufe8.
WizardDocumentAcceptScreen *galleryStagesDocument(WizardStep step, bool accepted)
{
    return new WizardDocumentAcceptScreen(*WizardDocumentInfo::forStep(step), accepted,
                                          WizardData(), galleryStagesNext(), galleryStagesBack());
}

} // namespace

GALLERY_ENTRY(wizardDocumentLocked, "wizard_document_locked")
{
    scene.push(galleryStagesDocument(WizardStep::stufe6, false));
}

GALLERY_ENTRY(wizardDocumentOpened, "wizard_document_opened")
{
    // Opened earlier and then unticked: green, the tick reacts, "Weiter" withheld.
    auto *page = galleryStagesDocument(WizardStep::stufe7, true);
    scene.push(page);
    page->confirmBox()->setChecked(false);
}

GALLERY_ENTRY(wizardDocumentTicked, "wizard_document_ticked")
{
    // The accepted flag alone gives this state; the opened entry starts from the same flag and
    // then takes the tick away.
    scene.push(galleryStagesDocument(WizardStep::stufe8, true));
}

GALLERY_ENTRY(wizardDocumentSaving, "wizard_document_saving")
{
    GalleryStagesOps ops;
    ops.holdSaves();
    // Built as accepted so that the tick is already set when submit() runs and the held save is
    // reached.
    auto *page = galleryStagesDocument(WizardStep::stufe6, true);
    scene.push(page);
    page->submit();
}

GALLERY_ENTRY(wizardDocumentOpenFailed, "wizard_document_open_failed")
{
    const std::shared_ptr<Launcher> saved = PlatformRegistry::instance().find<Launcher>();
    PlatformRegistry::instance().set<Launcher>(std::make_shared<GalleryStagesLauncher>());
    auto *page = galleryStagesDocument(WizardStep::stufe6, false);
    scene.push(page);
    page->openExternal();
    // With no earlier launcher the entry is removed, not set to null, so the registry ends as it
    // began and the failing launcher does not leak into later entries.
    if (saved)
        PlatformRegistry::instance().set<Launcher>(saved);
    else
        PlatformRegistry::instance().remove<Launcher>();
}
