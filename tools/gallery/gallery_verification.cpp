// The profile dialog's verification tab: loading, the failed load, the card kinds and banners,
// each stage form editable and read-only, the fee boxes and the upload card.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "support/fake_verification_api.h"
#include "support/tab_host_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/verification/verification_stage_card.h"
#include "widgets/verification/verification_stufe5_form.h"
#include "widgets/verification/verification_upload_card.h"
#include "widgets/verification/verifizierung_tab.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

// The verification calls for the scene: the record answers `record`; the landline and an upload
// never answer.
void galleryVerifyRecord(GalleryScene &scene, std::optional<Json> record)
{
    // The scene owns the fake and hold() gives back a reference. A local object would be gone
    // before the tab is built, since callers create the tab after this function returns.
    FakeVerificationApi &api = scene.hold(std::make_unique<FakeVerificationApi>());
    // Without a value the load stays unanswered, as in the loading entry; a JSON value is the
    // answer itself, whether success is true or false.
    api.record = std::move(record);
    api.saved.reset();
}

// The base member that entries vary by key. Keep the value types when replacing one: zahlungstag
// is a number and mitgliedschaftsbeginn_datum is a JSON null, while the other fields are strings.
const char *const kGalleryVerifyPersonal = R"({
    "vorname": "Erika", "nachname": "Mustermann", "geburtsname": "Gabler",
    "geburtsort": "Izmir", "geburtsdatum": "1985-04-12", "strasse": "Heidestraße",
    "hausnummer": "17", "plz": "51147", "ort": "Köln", "land": "Deutschland",
    "telefon_mobil": "+49 151 2345678", "telefon_fix": "0221 987654",
    "email": "erika@example.org", "staatsangehoerigkeit": "türkisch", "muttersprache": "Türkisch",
    "geschlecht": "weiblich", "familienstand": "verheiratet",
    "aufenthaltsstatus": "niederlassungserlaubnis", "mitgliedsart": "foerdermitglied",
    "finanzielle_situation": "nein", "zahlungsmethode": "dauerauftrag", "zahlungstag": 15,
    "mitgliedschaftsbeginn_option": "gruendungsdatum", "mitgliedschaftsbeginn_datum": null})";

// Shows the tab over a record: the stages' statuses, changes to the stored data, and the stage
// to open (0 for none).
VerifizierungTab *galleryVerifyShow(GalleryScene &scene, const char *stufen,
                                    std::initializer_list<std::pair<const char *, Json>> changes,
                                    int expand, bool acceptances = false)
{
    // Parsed anew on each call, so one entry's changes cannot reach the next.
    Json personal = Json::parse(kGalleryVerifyPersonal);
    // Assigning by key replaces a present field: {"finanzielle_situation", "buergergeld"}
    // overwrites "nein". A misspelt key would raise no error but add a field and leave the old
    // value in force.
    for (const auto &[key, value] : changes)
        personal[key] = value;
    Json answer = {{"success", true}, {"stufen", Json::parse(stufen)}, {"personal_data", personal}};
    // The two accepted documents carry different time formats, one with a space and one with T and
    // Z, and the third is null. Otherwise the key is still there, holding an empty object.
    answer["document_acceptances"] = acceptances
                                         ? Json::parse(R"({"datenschutz": "2025-08-03 10:15:00",
                                      "satzung": "2025-08-03T10:16:00Z",
                                      "widerrufsbelehrung": null})")
                                         : Json::object();
    // The record has to be in place before the tab below is created, since the tab gets its data
    // from it.
    galleryVerifyRecord(scene, answer);

    scene.push(new Page());
    auto *tab = new VerifizierungTab(QStringLiteral("M12345"));
    scene.showDialog(new TabHostDialog(QStringLiteral("Profil"), tab),
                     DialogOptions{true, DialogPlacement::FullScreen});
    if (expand > 0) {
        // Opening the card is left to the event loop, after the dialog has been shown. The tab is
        // the timer's context object, so neither callback runs if the tab is destroyed first.
        QTimer::singleShot(0, tab, [tab, expand] { tab->card(expand)->setExpanded(true); });
        // The delay gives the opened card time to take its full height; scrolling earlier would
        // use the positions of the closed layout.
        QTimer::singleShot(100, tab, [tab, expand] {
            tab->scrollArea()->ensureWidgetVisible(tab->card(expand), 0, 0);
            QScrollBar *bar = tab->scrollArea()->verticalScrollBar();
            // Puts the card's top edge 8 pixels below the top of the view: a card at y 500 gives a
            // scroll value of 492. The scroll bar clamps to its range, so a card near either end
            // cannot overshoot.
            bar->setValue(tab->card(expand)->y() - 8);
        });
        // Must stay longer than the 100 ms timer above, or the scroll would still be pending when
        // the helper returns.
        scene.settle(std::chrono::milliseconds(300));
    }
    return tab;
}

// No stage has a record yet, which leaves stage 1 as the one to fill in.
constexpr const char *kGalleryVerifyAllOpen = R"([])";
// Every stage has been checked or filled in, so whichever one an entry opens is shown read-only.
constexpr const char *kGalleryVerifyAllDone = R"([
    {"stufe": 1, "status": "geprueft"}, {"stufe": 2, "status": "geprueft"},
    {"stufe": 3, "status": "ausgefuellt"}, {"stufe": 4, "status": "ausgefuellt"},
    {"stufe": 5, "status": "ausgefuellt"}])";
// Stage 5 has no record and the four before it are checked, which makes it the open one.
constexpr const char *kGalleryVerifyOpenUpTo5 = R"([
    {"stufe": 1, "status": "geprueft"}, {"stufe": 2, "status": "geprueft"},
    {"stufe": 3, "status": "geprueft"}, {"stufe": 4, "status": "geprueft"}])";

} // namespace

GALLERY_ENTRY(verificationLoading, "verification_loading")
{
    // With no record value the load never completes, so the tab stays in its loading state however
    // long the scene waits.
    galleryVerifyRecord(scene, std::nullopt);
    scene.push(new Page());
    scene.showDialog(
        new TabHostDialog(QStringLiteral("Profil"), new VerifizierungTab(QStringLiteral("M12345"))),
        DialogOptions{true, DialogPlacement::FullScreen});
}

GALLERY_ENTRY(verificationFailed, "verification_failed")
{
    // Here the answer does arrive, but with success false and a message.
    galleryVerifyRecord(scene, Json{{"success", false}, {"message", "Mitglied nicht gefunden"}});
    scene.push(new Page());
    scene.showDialog(
        new TabHostDialog(QStringLiteral("Profil"), new VerifizierungTab(QStringLiteral("M12345"))),
        DialogOptions{true, DialogPlacement::FullScreen});
}

// Checked, waiting, rejected with a note, an unknown status, locked; the acceptances below.
GALLERY_ENTRY(verificationCards, "verification_cards")
{
    // Stage 5 has no record, so it supplies the locked card. The last arguments open no stage and
    // switch on the acceptances, which the other entries leave off.
    galleryVerifyShow(scene, R"([{"stufe": 1, "status": "geprueft"},
        {"stufe": 2, "status": "ausgefuellt"},
        {"stufe": 3, "status": "abgelehnt", "notiz": "Bitte den aktuellen Bescheid hochladen."},
        {"stufe": 4, "status": "in_pruefung"}])",
                      {}, 0, true);
}

// A member on benefits: the payment stage skipped, stage 5 open after stage 3.
GALLERY_ENTRY(verificationSkipped, "verification_skipped_payment")
{
    // Stage 4 has no record, and the changed financial situation is what lets it be skipped.
    galleryVerifyShow(scene, R"([{"stufe": 1, "status": "geprueft"},
        {"stufe": 2, "status": "geprueft"}, {"stufe": 3, "status": "ausgefuellt"}])",
                      {{"finanzielle_situation", "buergergeld"}}, 0);
}

GALLERY_ENTRY(verificationStage1Editable, "verification_stage1_editable")
{
    galleryVerifyShow(scene, kGalleryVerifyAllOpen, {}, 1);
}

GALLERY_ENTRY(verificationStage1ReadOnly, "verification_stage1_read_only")
{
    // Nationality and residence status change together, because the base member is Turkish with a
    // settlement permit.
    galleryVerifyShow(scene, kGalleryVerifyAllDone,
                      {{"staatsangehoerigkeit", "deutsch"}, {"aufenthaltsstatus", "deutsch"}}, 1);
}

GALLERY_ENTRY(verificationStage1Rejected, "verification_stage1_rejected")
{
    // The note belongs to the stage's record, not to the personal data.
    galleryVerifyShow(scene,
                      R"([{"stufe": 1, "status": "abgelehnt", "notiz": "Adresse unvollständig"}])",
                      {{"staatsangehoerigkeit", ""}}, 1);
}

GALLERY_ENTRY(verificationStage2Editable, "verification_stage2_editable")
{
    galleryVerifyShow(scene, R"([{"stufe": 1, "status": "geprueft"}])", {}, 2);
}

GALLERY_ENTRY(verificationStage2ReadOnly, "verification_stage2_read_only")
{
    galleryVerifyShow(scene, kGalleryVerifyAllDone, {}, 2);
}

GALLERY_ENTRY(verificationStage3Exempt, "verification_stage3_exempt_upload")
{
    // Stages 1 and 2 are checked and stage 3 has no record, so it is editable; "sozialamt"
    // replaces the base "nein" to bring up the upload.
    galleryVerifyShow(scene,
                      R"([{"stufe": 1, "status": "geprueft"}, {"stufe": 2, "status": "geprueft"}])",
                      {{"finanzielle_situation", "sozialamt"}}, 3);
}

GALLERY_ENTRY(verificationStage3Regular, "verification_stage3_regular_read_only")
{
    galleryVerifyShow(scene, kGalleryVerifyAllDone, {}, 3);
}

GALLERY_ENTRY(verificationStage4Editable, "verification_stage4_editable")
{
    galleryVerifyShow(scene, R"([{"stufe": 1, "status": "geprueft"},
        {"stufe": 2, "status": "geprueft"}, {"stufe": 3, "status": "geprueft"}])",
                      {}, 4);
}

GALLERY_ENTRY(verificationStage4ReadOnly, "verification_stage4_read_only")
{
    galleryVerifyShow(scene, kGalleryVerifyAllDone, {}, 4);
}

GALLERY_ENTRY(verificationStage5Fee, "verification_stage5_retroactive_fee")
{
    // The base data applies unchanged: the start option is "gruendungsdatum" and its date is null.
    galleryVerifyShow(scene, kGalleryVerifyOpenUpTo5, {}, 5);
}

GALLERY_ENTRY(verificationStage5OtherDate, "verification_stage5_other_date")
{
    // Only the option changes; the date stays null, so another date is chosen but not yet given.
    galleryVerifyShow(scene, kGalleryVerifyOpenUpTo5,
                      {{"mitgliedschaftsbeginn_option", "anderes_datum"}}, 5);
}

GALLERY_ENTRY(verificationStage5Exempt, "verification_stage5_exempt_read_only")
{
    // The same key that skips the payment stage turns the fee in stage 5 into the exemption.
    galleryVerifyShow(scene, kGalleryVerifyAllDone, {{"finanzielle_situation", "buergergeld"}}, 5);
}

GALLERY_ENTRY(verificationUploadCard, "verification_upload_card")
{
    galleryVerifyShow(scene,
                      R"([{"stufe": 1, "status": "geprueft"}, {"stufe": 2, "status": "geprueft"}])",
                      {{"finanzielle_situation", "buergergeld"}}, 3);
    // Shown last so that it lies above the tab, which has already opened and scrolled to stage 3
    // because the helper settles before returning.
    scene.showDialog(new VerificationUploadCard(), DialogOptions{false, DialogPlacement::Center});
}
