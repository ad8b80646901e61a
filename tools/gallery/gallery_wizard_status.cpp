// The status page of a submitted application: the card in review, needing a correction and
// activated, the minor variant; the review sheet with approved, half-approved and rejected
// rows, each stage's preview open and a stage without data; the withdraw dialog and the
// notice after a refused withdrawal.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/wizard/wizard_final_screen.h"
#include "services/wizard/wizard_answers.h"
#include "services/wizard/wizard_service.h"
#include "services/wizard/wizard_service_api.h"
#include "utils/swappable.h"
#include "widgets/kit/navigator.h"
#include "widgets/wizard/wizard_withdraw_dialog.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <chrono>

using namespace std::chrono_literals;
using GalleryStatusJson = nlohmann::ordered_json;

namespace {

// What the replaced operations answer during one render.
GalleryStatusJson galleryStatusRecords = GalleryStatusJson::array();
bool galleryStatusActive = false;
GalleryStatusJson galleryStatusData = GalleryStatusJson::object();

QCoro::Task<std::optional<WizardStatusProbe>> galleryStatusProbe()
{
    co_return WizardAnswers::statusProbe(GalleryStatusJson{
        {"success", true}, {"is_active", galleryStatusActive}, {"stufen", galleryStatusRecords}});
}

QCoro::Task<std::optional<WizardState>> galleryStatusState()
{
    WizardState state;
    state.data = galleryStatusData;
    co_return std::optional<WizardState>(state);
}

QCoro::Task<bool> galleryStatusRefusedWithdraw()
{
    co_return false;
}

GalleryStatusJson galleryStatusApproved(int stufe)
{
    return GalleryStatusJson{{"stufe", stufe},
                             {"status", "geprueft"},
                             {"ausgefuellt_am", "2025-08-03 14:05:00"},
                             {"geprueft_am", "2025-08-04 10:12:40"},
                             {"approvals",
                              {{{"decision", "geprueft"},
                                {"approver_name", "Mara Voss"},
                                {"approved_at", "2025-08-04 09:01:00"}},
                               {{"decision", "geprueft"},
                                {"approver_name", "Jonas Hett"},
                                {"approved_at", "2025-08-04 10:12:40"}}}}};
}

// A review with every kind of row: approved, waiting for a second approval, rejected with a
// labelled note, a rejected document and stages not yet filled in.
GalleryStatusJson galleryStatusMixed()
{
    return GalleryStatusJson::array(
        {galleryStatusApproved(1),
         GalleryStatusJson{{"stufe", 2},
                           {"status", "ausgefuellt"},
                           {"ausgefuellt_am", "2025-08-03 14:06:10"},
                           {"approvals",
                            {{{"decision", "geprueft"},
                              {"approver_name", "Mara Voss"},
                              {"approved_at", "2025-08-04 09:02:00"}}}}},
         GalleryStatusJson{{"stufe", 3},
                           {"status", "abgelehnt"},
                           {"ausgefuellt_am", "2025-08-03 14:08:00"},
                           {"geprueft_am", "2025-08-04 09:05:00"},
                           {"notiz", "Leistungsbescheid: unlesbar\nDatum: fehlt"},
                           {"approvals",
                            {{{"decision", "abgelehnt"},
                              {"approver_name", "Mara Voss"},
                              {"approved_at", "2025-08-04 09:05:00"}}}}},
         galleryStatusApproved(4),
         GalleryStatusJson{
             {"stufe", 5}, {"status", "ausgefuellt"}, {"ausgefuellt_am", "2025-08-03 14:10:00"}},
         galleryStatusApproved(6),
         GalleryStatusJson{{"stufe", 7},
                           {"status", "abgelehnt"},
                           {"ausgefuellt_am", "2025-08-03 14:11:00"},
                           {"notiz", "Bitte die Datenschutzerklärung erneut lesen."}}});
}

GalleryStatusJson galleryStatusAnswers()
{
    return GalleryStatusJson{{"vorname", "Lena Marie"},
                             {"nachname", "Berg"},
                             {"geburtsname", "Hansen"},
                             {"geburtsdatum", "1990-04-07"},
                             {"geburtsort", "Kiel"},
                             {"geschlecht", "weiblich"},
                             {"familienstand", "verheiratet"},
                             {"staatsangehoerigkeit", "Deutschland"},
                             {"aufenthaltsstatus", "deutsch"},
                             {"muttersprache", "Deutsch"},
                             {"strasse", "Hafenweg"},
                             {"hausnummer", "12a"},
                             {"plz", "24103"},
                             {"ort", "Kiel"},
                             {"land", "Deutschland"},
                             {"telefon_mobil", "+49 151 23456789"},
                             {"mitgliedsart", "ordentlich"},
                             {"finanzielle_situation", "nein"},
                             {"zahlungsmethode", "ueberweisung"},
                             {"zahlungstag", 15},
                             {"mitgliedschaftsbeginn_option", "anderes_datum"},
                             {"mitgliedschaftsbeginn_datum", "2026-03-01"}};
}

// Replaces the registration operations while the page is made (its first probe and load
// answer at once) and puts them back afterwards.
class GalleryStatusOps : public WizardServiceApi
{
public:
    GalleryStatusOps(GalleryStatusJson records, bool active = false,
                     GalleryStatusJson data = galleryStatusAnswers())
    {
        galleryStatusRecords = std::move(records);
        galleryStatusActive = active;
        galleryStatusData = std::move(data);
        Swappable::putStandIn<WizardApi>(*this);
    }
    ~GalleryStatusOps() override { Swappable::endStandIn<WizardApi>(*this); }

    QCoro::Task<std::optional<WizardStatusProbe>> checkUserStatus() override
    {
        return galleryStatusProbe();
    }
    QCoro::Task<std::optional<WizardState>> getState() override { return galleryStatusState(); }
    QCoro::Task<bool> withdrawRequest() override { return galleryStatusRefusedWithdraw(); }
};

WizardFinalScreen *galleryStatusPage(GalleryScene &scene, GalleryStatusJson records,
                                     bool active = false, bool minor = false,
                                     GalleryStatusJson data = galleryStatusAnswers())
{
    GalleryStatusOps ops(std::move(records), active, std::move(data));
    auto *page = new WizardFinalScreen(WizardFinalizeResult{QStringLiteral("A10042"), minor, {}});
    scene.push(page);
    // Every element has entered.
    scene.settle(3200ms);
    return page;
}

void galleryStatusSheet(GalleryScene &scene, std::optional<int> expanded,
                        GalleryStatusJson data = galleryStatusAnswers())
{
    WizardFinalScreen *page =
        galleryStatusPage(scene, galleryStatusMixed(), false, false, std::move(data));
    if (expanded)
        page->toggleStufe(*expanded);
    page->showStufenSheet();
    WizardStufenSheet *sheet = page->stufenSheet();
    if (!expanded || !sheet)
        return;
    // The open row at the top of the sheet's list: the later stages' rows lie below its fold.
    QTimer::singleShot(100ms, sheet, [sheet, stufe = *expanded] {
        auto *list = sheet->findChild<QScrollArea *>();
        if (WizardStufeRow *row = sheet->row(stufe); list && row)
            list->verticalScrollBar()->setValue(row->mapTo(list->widget(), QPoint(0, 0)).y());
    });
}

} // namespace

GALLERY_ENTRY(wizardStatusInReview, "wizard_status_in_review")
{
    galleryStatusPage(scene, GalleryStatusJson::array());
}

GALLERY_ENTRY(wizardStatusCorrection, "wizard_status_correction")
{
    galleryStatusPage(scene, galleryStatusMixed());
}

GALLERY_ENTRY(wizardStatusActivated, "wizard_status_activated")
{
    GalleryStatusJson all = GalleryStatusJson::array();
    for (int stufe = 1; stufe <= 8; ++stufe)
        all.push_back(galleryStatusApproved(stufe));
    galleryStatusPage(scene, all, true);
}

GALLERY_ENTRY(wizardStatusMinor, "wizard_status_minor")
{
    galleryStatusPage(scene, GalleryStatusJson::array(), false, true);
}

GALLERY_ENTRY(wizardStatusSheet, "wizard_status_sheet")
{
    galleryStatusSheet(scene, std::nullopt);
}

GALLERY_ENTRY(wizardStatusSheetStufe1, "wizard_status_sheet_stufe1")
{
    galleryStatusSheet(scene, 1);
}

GALLERY_ENTRY(wizardStatusSheetStufe2, "wizard_status_sheet_stufe2")
{
    galleryStatusSheet(scene, 2);
}

GALLERY_ENTRY(wizardStatusSheetStufe3, "wizard_status_sheet_stufe3")
{
    galleryStatusSheet(scene, 3);
}

GALLERY_ENTRY(wizardStatusSheetStufe4, "wizard_status_sheet_stufe4")
{
    galleryStatusSheet(scene, 4);
}

GALLERY_ENTRY(wizardStatusSheetStufe5, "wizard_status_sheet_stufe5")
{
    galleryStatusSheet(scene, 5);
}

GALLERY_ENTRY(wizardStatusSheetStufe6, "wizard_status_sheet_stufe6")
{
    galleryStatusSheet(scene, 6);
}

GALLERY_ENTRY(wizardStatusSheetStufe7, "wizard_status_sheet_stufe7")
{
    galleryStatusSheet(scene, 7);
}

GALLERY_ENTRY(wizardStatusSheetStufe8, "wizard_status_sheet_stufe8")
{
    galleryStatusSheet(scene, 8);
}

GALLERY_ENTRY(wizardStatusSheetNoData, "wizard_status_sheet_no_data")
{
    galleryStatusSheet(scene, 2, GalleryStatusJson::object());
}

GALLERY_ENTRY(wizardStatusWithdrawDialog, "wizard_status_withdraw_dialog")
{
    WizardFinalScreen *page = galleryStatusPage(scene, GalleryStatusJson::array());
    page->confirmWithdraw();
}

GALLERY_ENTRY(wizardStatusWithdrawFailed, "wizard_status_withdraw_failed")
{
    GalleryStatusOps ops(GalleryStatusJson::array());
    auto *page = new WizardFinalScreen(WizardFinalizeResult{QStringLiteral("A10042"), false, {}});
    scene.push(page);
    scene.settle(3200ms);
    page->confirmWithdraw();
    if (auto *dialog = qobject_cast<WizardWithdrawDialog *>(scene.navigator()->top()))
        dialog->confirmButton()->click();
}
