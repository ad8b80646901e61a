// The profile dialog's record tabs (each in a stand-in dialog until the profile dialog exists)
// and the file viewer's faces.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "plugins/linux_pdf_renderer.h"
#include "screens/records/file_viewer.h"
#include "services/api/member_status.h"
#include "services/platform/platform_registry.h"
#include "support/fake_records_api.h"
#include "support/pdf_fixtures.h"
#include "support/tab_host_dialog.h"
#include "support/test_files.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/records/dokumente_tab.h"
#include "widgets/records/mitgliedschaft_tab.h"
#include "widgets/records/verwarnungen_tab.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

const char *const kGalleryDocuments = R"json({"success": true, "data": {"stats": {"total": 7},
    "dokumente": [
        {"id": 1, "dokument_name": "Beitragsbescheid 2025",
         "original_filename": "beitragsbescheid_2025.pdf", "filesize": 48213,
         "created_at": "2025-01-15T09:30:00Z", "beschreibung": "Jahresbeitrag und Fälligkeiten",
         "uploaded_by_name": "Kassierer"},
        {"id": 2, "dokument_name": "Aufnahmeantrag", "original_filename": "aufnahme.docx",
         "filesize": 1048576, "created_at": "2024-11-02 14:00:00", "uploaded_by_name": "Vorstand"},
        {"id": 3, "dokument_name": "Beitragsliste", "original_filename": "beitraege.xlsx",
         "filesize": 1280, "created_at": "2024-10-01"},
        {"id": 4, "dokument_name": "Mitgliedsausweis", "original_filename": "ausweis.png",
         "filesize": 512, "created_at": "2024-09-12"},
        {"id": 5, "dokument_name": "Hinweise", "original_filename": "hinweise.txt",
         "filesize": 2048, "created_at": "2024-08-30T12:00:00+02:00"},
        {"id": 6, "dokument_name": "Satzung (Archiv)", "original_filename": "satzung.zip",
         "filesize": 5347737, "created_at": "2023-05-01"},
        {"id": 7, "dokument_name": "<b>Protokoll</b>", "original_filename": "protokoll"}
    ]}})json";

const char *const kGalleryWarnings = R"({"success": true, "data": {
        "stats": {"total": 4, "ermahnung": 1, "abmahnung": 1, "letzte_abmahnung": 1},
        "warnings": [
            {"typ": "ermahnung", "datum": "2024-11-02", "grund": "Verspätete Beitragszahlung",
             "beschreibung": "Der Beitrag für das dritte Quartal ging drei Wochen zu spät ein.",
             "created_by_name": "Kassierer"},
            {"typ": "abmahnung", "datum": "2025-01-20T10:00:00Z",
             "grund": "Störung der Mitgliederversammlung", "created_by_name": "Vorstand"},
            {"typ": "letzte_abmahnung", "datum": "2025-03-01",
             "grund": "Wiederholter Verstoß gegen die Satzung"},
            {"typ": "hinweis", "datum": "2025-03-05", "grund": "Unbekannte Stufe"}
        ]}})";

Json galleryProfile(const QString &status)
{
    Json profile = Json::parse(R"({"success": true, "mitgliedernummer": "M12345",
        "role": "schatzmeister", "mitgliedsart": "foerdermitglied",
        "zahlungsmethode": "ueberweisung", "created_at": "2023-01-15 10:00:00",
        "last_login": "2025-01-31 18:05:00", "mitgliedschaft_datum": "2023-02-01"})");
    profile["status"] = status.toStdString();
    return profile;
}

const Json kGalleryRefused = Json{{"success", false}};
const Json kGalleryRefusedForMember =
    Json{{"success", false}, {"message", "Mitglied nicht gefunden"}};

// The records' calls for the scene: every list filled, the membership active, downloads that
// never finish. An entry changes what it shows otherwise (no answer: the tab stays loading).
FakeRecordsApi &galleryRecords(GalleryScene &scene)
{
    FakeRecordsApi &records = scene.hold(std::make_unique<FakeRecordsApi>());
    records.dokumente = Json::parse(kGalleryDocuments);
    records.verwarnungen = Json::parse(kGalleryWarnings);
    records.profile = galleryProfile(QStringLiteral("active"));
    return records;
}

void galleryHost(GalleryScene &scene, QWidget *tab)
{
    scene.push(new Page());
    auto *dialog = new TabHostDialog(QStringLiteral("Profil"), tab);
    scene.showDialog(dialog, DialogOptions{true, DialogPlacement::FullScreen});
}

// Files for the viewer, alive as long as the gallery runs.
QString galleryFile(const char *name, const QByteArray &bytes)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromLatin1(name));
    TestFiles::write(path, bytes);
    return path;
}

void galleryShowMembership(GalleryScene &scene, const QString &status)
{
    galleryRecords(scene).profile = galleryProfile(status);
    galleryHost(scene, new MitgliedschaftTab(QStringLiteral("M12345")));
}

} // namespace

GALLERY_ENTRY(recordsDocumentsLoading, "records_documents_loading")
{
    galleryRecords(scene).dokumente.reset();
    galleryHost(scene, new DokumenteTab());
}

GALLERY_ENTRY(recordsDocumentsFailed, "records_documents_failed")
{
    galleryRecords(scene).dokumente = kGalleryRefused;
    galleryHost(scene, new DokumenteTab());
}

GALLERY_ENTRY(recordsDocumentsEmpty, "records_documents_empty")
{
    galleryRecords(scene).dokumente = Json{{"success", true}, {"stats", {{"total", 0}}}};
    galleryHost(scene, new DokumenteTab());
}

// Every extension group, the first document downloading.
GALLERY_ENTRY(recordsDocumentsList, "records_documents_list")
{
    galleryRecords(scene);
    auto *tab = new DokumenteTab();
    galleryHost(scene, tab);
    tab->requestDownload(0);
}

GALLERY_ENTRY(recordsDocumentsSaved, "records_documents_saved")
{
    galleryRecords(scene);
    auto *tab = new DokumenteTab();
    galleryHost(scene, tab);
    tab->showSaved(QStringLiteral("../../beitragsbescheid_2025.pdf"),
                   galleryFile("beitragsbescheid_2025.pdf", TestFiles::pdf()));
}

GALLERY_ENTRY(recordsMembershipLoading, "records_membership_loading")
{
    galleryRecords(scene).profile.reset();
    galleryHost(scene, new MitgliedschaftTab(QStringLiteral("M12345")));
}

GALLERY_ENTRY(recordsMembershipFailed, "records_membership_failed")
{
    galleryRecords(scene).profile = kGalleryRefusedForMember;
    galleryHost(scene, new MitgliedschaftTab(QStringLiteral("M12345")));
}

GALLERY_ENTRY(recordsMembershipNeu, "records_membership_status_neu")
{
    galleryShowMembership(scene, QStringLiteral("neu"));
}

GALLERY_ENTRY(recordsMembershipActive, "records_membership_status_active")
{
    galleryShowMembership(scene, QStringLiteral("active"));
}

GALLERY_ENTRY(recordsMembershipSuspended, "records_membership_status_suspended")
{
    galleryShowMembership(scene, QStringLiteral("suspended"));
}

GALLERY_ENTRY(recordsMembershipCancelled, "records_membership_status_gekuendigt")
{
    galleryShowMembership(scene, QStringLiteral("gekuendigt"));
}

GALLERY_ENTRY(recordsMembershipDeleted, "records_membership_status_deleted")
{
    galleryShowMembership(scene, QStringLiteral("deleted"));
}

GALLERY_ENTRY(recordsMembershipUnknown, "records_membership_status_unknown_code")
{
    galleryShowMembership(scene, QStringLiteral("ruhend"));
}

// "success" and nothing else: every row shows its fallback.
GALLERY_ENTRY(recordsMembershipFallback, "records_membership_fallback")
{
    galleryRecords(scene).profile = Json{{"success", true}};
    galleryHost(scene, new MitgliedschaftTab(QStringLiteral("M12345")));
}

GALLERY_ENTRY(recordsWarningsLoading, "records_warnings_loading")
{
    galleryRecords(scene).verwarnungen.reset();
    galleryHost(scene, new VerwarnungenTab());
}

GALLERY_ENTRY(recordsWarningsFailed, "records_warnings_failed")
{
    galleryRecords(scene).verwarnungen = kGalleryRefused;
    galleryHost(scene, new VerwarnungenTab());
}

GALLERY_ENTRY(recordsWarningsEmpty, "records_warnings_empty")
{
    galleryRecords(scene).verwarnungen = Json{{"success", true}};
    galleryHost(scene, new VerwarnungenTab());
}

// Every grade and one the app does not know.
GALLERY_ENTRY(recordsWarningsList, "records_warnings_list")
{
    galleryRecords(scene);
    galleryHost(scene, new VerwarnungenTab());
}

namespace {

// The real renderer, as the host registers it: the pages as Poppler draws them.
void galleryPdfRenderer()
{
    if (!PlatformRegistry::instance().find<PdfRenderer>())
        PlatformRegistry::instance().set<PdfRenderer>(std::make_shared<LinuxPdfRenderer>());
}

} // namespace

GALLERY_ENTRY(viewerPdf, "viewer_pdf")
{
    galleryPdfRenderer();
    scene.push(new FileViewer(galleryFile("bescheid (1).pdf", TestFiles::pdf(2)),
                              QStringLiteral("../../Beitragsbescheid 2025.pdf")));
    // The pages are drawn on a thread of their own.
    scene.settle(std::chrono::milliseconds(1500));
}

// A filled-in form with the board's highlight and note.
GALLERY_ENTRY(viewerPdfForm, "viewer_pdf_form")
{
    galleryPdfRenderer();
    scene.push(new FileViewer(galleryFile("antrag.pdf", PdfFixtures::filledForm().pdf),
                              QStringLiteral("Antrag auf Beitragsermäßigung.pdf")));
    scene.settle(std::chrono::milliseconds(1500));
}

GALLERY_ENTRY(viewerImage, "viewer_image")
{
    scene.push(new FileViewer(galleryFile("ausweis.png", TestFiles::image("png", 640, 420)),
                              QStringLiteral("ausweis.png")));
}

GALLERY_ENTRY(viewerBrokenImage, "viewer_broken_image")
{
    scene.push(
        new FileViewer(galleryFile("kaputt.png", "kein Bild"), QStringLiteral("kaputt.png")));
}

GALLERY_ENTRY(viewerBrokenPdf, "viewer_broken_pdf")
{
    galleryPdfRenderer();
    scene.push(
        new FileViewer(galleryFile("kaputt.pdf", "%PDF-1.4 kaputt"), QStringLiteral("kaputt.pdf")));
}

GALLERY_ENTRY(viewerUnsupported, "viewer_unsupported")
{
    scene.push(new FileViewer(galleryFile("scan.tiff", TestFiles::image("tiff")),
                              QStringLiteral("scan.tiff")));
}
