// The update and version-history dialogs.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "services/updates/update_service.h"
#include "widgets/updates/changelog_dialog.h"
#include "widgets/updates/changelog_version_card.h"
#include "widgets/updates/update_dialog.h"

namespace {

// Builds sample update offers and changelog answers in memory and shows the update and changelog
// dialogs over them, one state per entry. The offer entries share one helper, whose two flags
// choose a forced or optional update, with or without a change list. Entries that need a later
// state, such as downloading or failed, set it on the dialog before handing it to the scene. The
// changelog entries instead pass a coroutine as the dialog's loader; it returns parsed JSON
// without suspending, so no network is involved.
UpdateInfo galleryUpdateInfo(bool forced, bool withChanges)
{
    // The installed version is no field of UpdateInfo, so it is set on the service. This runs
    // before the dialog's constructor, because the entries build the info as its argument.
    UpdateService::setCurrentVersionForTests(QStringLiteral("1.4.2"));
    UpdateInfo info;
    info.version = QStringLiteral("1.5.0");
    info.downloadUrl = QStringLiteral("https://example.invalid/kalvoroev_mitglied_update.dmg");
    // Without changes the field keeps its default. With them it is one string of seven bullet
    // lines joined by line breaks.
    if (withChanges) {
        info.changelog = QStringLiteral(
            "• Neue Terminbuchung im Dashboard\n• Schnellere Anmeldung\n• Fehlerbehebungen im "
            "Chat\n• Verbesserte Barrierefreiheit\n• Aktualisierte Übersetzungen\n• Stabilere "
            "Verbindung bei schwachem Netz\n• Kleinere Korrekturen");
    }
    info.forceUpdate = forced;
    info.sha256 = QStringLiteral("00");
    return info;
}

QCoro::Task<ServiceAnswer<ChangelogAnswer>> galleryChangelogHistory()
{
    // 1.5.0 has five categories, 1.4.2 has one, and 1.4.1 lacks build number, date and changes, so
    // the parser meets an incomplete version too.
    co_return ChangelogAnswer::answerOf(nlohmann::ordered_json::parse(R"({
        "last_updated": "2025-03-05",
        "versions": [
            {"version": "1.5.0", "build_number": 10500, "release_date": "2025-03-05",
             "title": "Termine und Sicherheit",
             "changes": [
                {"category": "Security", "items": ["Zertifikatsprüfung verschärft"]},
                {"category": "Features", "items": ["Termine im Dashboard buchen",
                                                  "Dokumente als PDF ansehen"]},
                {"category": "Improvements", "items": ["Schnellere Anmeldung"]},
                {"category": "Bug Fixes", "items": ["Chat lädt ältere Nachrichten wieder"]},
                {"category": "Sonstiges", "items": ["Neue Übersetzungen"]}
             ]},
            {"version": "1.4.2", "build_number": 10402, "release_date": "2024-12-01",
             "title": "Wartung", "changes": [{"category": "Bug Fixes", "items": ["Absturz behoben"]}]},
            {"version": "1.4.1", "title": "ohne Build-Nummer"}
        ]
    })"));
}

QCoro::Task<ServiceAnswer<ChangelogAnswer>> galleryChangelogEmpty()
{
    // A successful answer with no versions, distinct from the failure below.
    co_return ChangelogAnswer::answerOf(
        nlohmann::ordered_json::parse(R"({"versions": [], "last_updated": "2025-01-10"})"));
}

QCoro::Task<ServiceAnswer<ChangelogAnswer>> galleryChangelogFailure()
{
    // The failure is an ordinary JSON body passed through the same answerOf, not an exception.
    co_return ChangelogAnswer::answerOf(nlohmann::ordered_json::parse(
        R"({"success": false, "error": "Failed to load changelog: 503"})"));
}

} // namespace

GALLERY_ENTRY(updateDialogOffer, "update_dialog_offer")
{
    scene.showDialog(new UpdateDialog(galleryUpdateInfo(false, true)));
}

GALLERY_ENTRY(updateDialogForced, "update_dialog_forced")
{
    // The forced flag in the info and the option that blocks dismissal are separate settings; a
    // forced entry needs both.
    DialogOptions options;
    options.dismissible = false;
    scene.showDialog(new UpdateDialog(galleryUpdateInfo(true, false)), options);
}

GALLERY_ENTRY(updateDialogDownloading, "update_dialog_downloading")
{
    auto *dialog = new UpdateDialog(galleryUpdateInfo(false, true));
    dialog->setDownloading(true);
    dialog->setProgress(0.42);
    scene.showDialog(dialog);
}

GALLERY_ENTRY(updateDialogInstalling, "update_dialog_installing")
{
    auto *dialog = new UpdateDialog(galleryUpdateInfo(false, false));
    // Installing has no setter of its own here: it is downloading with progress at 1.0, where the
    // entry above stops at 0.42.
    dialog->setDownloading(true);
    dialog->setProgress(1.0);
    scene.showDialog(dialog);
}

GALLERY_ENTRY(updateDialogFailed, "update_dialog_failed")
{
    auto *dialog = new UpdateDialog(galleryUpdateInfo(false, true));
    dialog->setFailed(true);
    scene.showDialog(dialog);
}

GALLERY_ENTRY(updateDialogForcedFailed, "update_dialog_forced_failed")
{
    // A forced update whose download failed (a host that stopped sending): only the retry.
    auto *dialog = new UpdateDialog(galleryUpdateInfo(true, true));
    dialog->setFailed(true);
    DialogOptions options;
    options.dismissible = false;
    scene.showDialog(dialog, options);
}

GALLERY_ENTRY(changelogDialogVersions, "changelog_dialog_versions")
{
    auto *dialog = new ChangelogDialog(ChangelogDialog::Loader(galleryChangelogHistory));
    // Cards can exist this early only if the loader finished during construction; the check keeps
    // first() off an empty list.
    if (!dialog->cards().isEmpty())
        dialog->cards().first()->setExpanded(true);
    scene.showDialog(dialog);
}

GALLERY_ENTRY(changelogDialogEmpty, "changelog_dialog_empty")
{
    scene.showDialog(new ChangelogDialog(ChangelogDialog::Loader(galleryChangelogEmpty)));
}

GALLERY_ENTRY(changelogDialogError, "changelog_dialog_error")
{
    scene.showDialog(new ChangelogDialog(ChangelogDialog::Loader(galleryChangelogFailure)));
}
