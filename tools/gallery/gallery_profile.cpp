// The profile dialog (account and devices tabs, e-mail change, ending a session) and the
// personal-data dialog, on canned answers.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "support/fake_profile_api.h"
#include "widgets/dashboard/device_logout_confirm_dialog.h"
#include "widgets/dashboard/email_change_dialog.h"
#include "widgets/dashboard/mitglied_profile_dialog.h"
#include "widgets/dashboard/personal_data_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"

#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <memory>

namespace {

using ProfileJson = nlohmann::ordered_json;

// Each key of extra is added to the data object or replaces the one already there; "{}" leaves the
// account unchanged. Text that is not valid JSON makes parse throw.
ProfileJson galleryAccount(const char *extra)
{
    // The two dates are written differently, one with a space and no zone, the other with T and Z,
    // so both forms have to be read.
    ProfileJson answer = ProfileJson::parse(R"({"success":true,"data":{
        "name":"Erika Musterfrau","email":"erika.musterfrau@example.org","role":"kassenprufer",
        "created_at":"2023-01-15 10:00:00","last_login":"2025-03-01T08:05:00Z"}})");
    const ProfileJson more = ProfileJson::parse(extra);
    for (const auto &[key, value] : more.items())
        answer["data"][key] = value;
    return answer;
}

// The sessions differ in form: one id is a number and the other a string, the device name comes
// once inside device_info and once as its own key, and the second has no expires_at.
const char *const kGallerySessions = R"({"success":true,"total_sessions":2,"sessions":[
    {"id":17,"device_info":"{device_name=KALVORO Desktop&platform=linux}",
     "ip_address":"192.0.2.10","created_at":"2025-03-01 09:15:00",
     "expires_at":"2025-04-01T09:15:00Z"},
    {"id":"23","device_name":"Pixel 8","ip_address":"198.51.100.7",
     "created_at":"2025-02-20 18:00:00"}]})";

// Flags appear both as numbers and as true or false, for example is_vpn as 0 and then true. The
// phone leaves out the disk and firewall keys and brings battery keys instead, so missing values
// are covered as well.
const char *const kGalleryDevices = R"({"success":true,"devices":[
    {"device_name":"Arbeitsplatz","device_type":"desktop","os_version":"Debian GNU/Linux 12",
     "app_version":"1.4.2","connection_type":"ethernet","is_vpn":0,"disk_free_gb":212.5,
     "disk_total_gb":476.9,"smart_status":"OK","disk_encrypted":true,"firewall_active":1,
     "os_up_to_date":true,"last_validated":"2025-03-01 09:15:00"},
    {"device_name":"Pixel 8","device_type":"phone","platform":"android","is_vpn":true,
     "battery_level":76,"battery_state":"charging","is_rooted":1,
     "updated_at":"2025-02-20T18:00:00Z"}]})";

// The profile calls for the scene, answered with these objects read as the app reads the
// server's; a null one never answers, nor does any change.
void galleryProfileCalls(GalleryScene &scene, ProfileJson profile, ProfileJson sessions,
                         ProfileJson devices)
{
    // The scene takes ownership and hands back a reference, so the fake outlives this function and
    // can answer the dialog opened later.
    FakeProfileApi &api = scene.hold(std::make_unique<FakeProfileApi>());
    // A null object is not assigned, which leaves the member as the fake created it and keeps the
    // call unanswered.
    if (!profile.is_null())
        api.profile = std::move(profile);
    if (!sessions.is_null())
        api.sessions = std::move(sessions);
    api.devices = std::move(devices);
}

// Call galleryProfileCalls() first, because the dialog asks for its data once it is open. The
// address passed here differs from the one in galleryAccount(), so the picture shows whether the
// passed or the loaded value is on display.
MitgliedProfileDialog *galleryProfileDialog(GalleryScene &scene,
                                            int tab = MitgliedProfileDialog::AccountTab)
{
    scene.push(new Page());
    auto *dialog = MitgliedProfileDialog::show(
        *scene.navigator(), QStringLiteral("Erika Musterfrau"), QStringLiteral("M12345"),
        QStringLiteral("erika@example.org"), QStringLiteral("active"));
    dialog->showTab(tab);
    // The wait lets the canned answers reach the dialog; without it the picture could still show
    // the loading state.
    scene.settle(std::chrono::milliseconds(150));
    return dialog;
}

} // namespace

GALLERY_ENTRY(profileAccountLoading, "profile_account_loading")
{
    // Each nullptr turns into a JSON null, which galleryProfileCalls() treats as a call that gets
    // no answer.
    galleryProfileCalls(scene, nullptr, nullptr, nullptr);
    galleryProfileDialog(scene);
}

GALLERY_ENTRY(profileAccountFull, "profile_account_full")
{
    galleryProfileCalls(scene, galleryAccount("{}"), ProfileJson::parse(kGallerySessions),
                        ProfileJson::parse(kGalleryDevices));
    galleryProfileDialog(scene);
}

GALLERY_ENTRY(profileAccountDeactivated, "profile_account_deactivated")
{
    galleryProfileCalls(scene, galleryAccount(R"({"deactivated_at":"2025-02-01 12:00:00",
                     "deactivation_reason":"Daten nicht innerhalb von 30 Tagen ergänzt"})"),
                        ProfileJson::parse(kGallerySessions), ProfileJson::parse(kGalleryDevices));
    galleryProfileDialog(scene);
}

GALLERY_ENTRY(profileAccountDeactivatedNoReason, "profile_account_deactivated_no_reason")
{
    // The reason key is missing altogether here, not present with an empty text.
    galleryProfileCalls(scene, galleryAccount(R"({"deactivated_at":"2025-02-01 12:00:00"})"),
                        ProfileJson::parse(kGallerySessions), ProfileJson::parse(kGalleryDevices));
    galleryProfileDialog(scene);
}

GALLERY_ENTRY(profileDevicesLoading, "profile_devices_loading")
{
    // The account is answered while sessions and devices stay open, so only the devices tab is
    // left waiting.
    galleryProfileCalls(scene, galleryAccount("{}"), nullptr, nullptr);
    galleryProfileDialog(scene, MitgliedProfileDialog::DevicesTab);
}

GALLERY_ENTRY(profileDevicesFull, "profile_devices_full")
{
    galleryProfileCalls(scene, galleryAccount("{}"), ProfileJson::parse(kGallerySessions),
                        ProfileJson::parse(kGalleryDevices));
    galleryProfileDialog(scene, MitgliedProfileDialog::DevicesTab);
}

GALLERY_ENTRY(profileDevicesEmpty, "profile_devices_empty")
{
    // Both answers succeed but carry no sessions or devices key, so the dialog has to treat a
    // missing list as an empty one.
    galleryProfileCalls(scene, galleryAccount("{}"), ProfileJson{{"success", true}},
                        ProfileJson{{"success", true}});
    galleryProfileDialog(scene, MitgliedProfileDialog::DevicesTab);
}

GALLERY_ENTRY(profileEmailChange, "profile_email_change")
{
    scene.push(new Page());
    auto *dialog = new EmailChangeDialog(QStringLiteral("erika@example.org"));
    // The field is filled before the dialog is shown, so the picture has text in it from the
    // start.
    dialog->passwordField()->setText(QStringLiteral("password"));
    scene.showDialog(dialog);
}

GALLERY_ENTRY(profileLogoutConfirm, "profile_logout_confirm")
{
    // The empty page gives the dialog a background; no profile calls are set up for it.
    scene.push(new Page());
    scene.showDialog(new DeviceLogoutConfirmDialog());
}

namespace {

// Follows the same order as galleryProfileDialog(): a page below, the dialog through the
// navigator, then a wait for the canned answer. The profile calls have to be in place beforehand.
PersonalDataDialog *galleryPersonalData(GalleryScene &scene)
{
    scene.push(new Page());
    auto *dialog = PersonalDataDialog::show(*scene.navigator(), QStringLiteral("Erika Musterfrau"),
                                            QStringLiteral("M12345"));
    scene.settle(std::chrono::milliseconds(150));
    return dialog;
}

// These fields sit at the top level, not under data as in galleryAccount(). The postcode is a
// number and the landline an empty string, so the form has to take both.
const char *const kGalleryPersonal = R"({"success":true,"vorname":"Erika","nachname":"Musterfrau",
    "strasse":"Hauptstraße","hausnummer":"12a","plz":10115,"ort":"Berlin",
    "telefon_mobil":"+49 151 23456789","telefon_fix":""})";

} // namespace

GALLERY_ENTRY(personalDataLoading, "personal_data_loading")
{
    galleryProfileCalls(scene, nullptr, nullptr, nullptr);
    galleryPersonalData(scene);
}

GALLERY_ENTRY(personalDataFilled, "personal_data_filled")
{
    // The personal data goes in as the profile answer, since this dialog reads the same call of
    // the fake. Sessions and devices are not needed and stay null.
    galleryProfileCalls(scene, ProfileJson::parse(kGalleryPersonal), nullptr, nullptr);
    galleryPersonalData(scene);
}

GALLERY_ENTRY(personalDataSaving, "personal_data_saving")
{
    galleryProfileCalls(scene, ProfileJson::parse(kGalleryPersonal), nullptr, nullptr);
    auto *dialog = galleryPersonalData(scene);
    // The canned profile has filled the form already; the update never answers, so the button
    // keeps its spinner.
    dialog->save();
}

GALLERY_ENTRY(personalDataFailed, "personal_data_failed")
{
    // The refusal carries no message, so the dialog has to supply its own wording for the failure.
    galleryProfileCalls(scene, ProfileJson{{"success", false}}, nullptr, nullptr);
    galleryPersonalData(scene);
}
