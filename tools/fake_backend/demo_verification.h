#pragma once

#include <QByteArray>
#include <QString>

class FakeBackend;

// Scripted answers of the verification record's routes for tests: the record, the four stage
// updates, the profile's landline and the benefits-notice upload. (The demo's record, which keeps
// what a member saves, is DemoMemberRecords.)
class DemoVerification
{
public:
    static constexpr const char *recordPath = "/api/member/verifizierung_list.php";
    static constexpr const char *personalDataPath = "/api/member/update_personal_data.php";
    static constexpr const char *financialPath = "/api/member/update_finanzielle_situation.php";
    static constexpr const char *paymentPath = "/api/member/update_zahlungsdaten.php";
    static constexpr const char *startPath = "/api/member/update_mitgliedschaftsbeginn.php";
    static constexpr const char *uploadPath = "/api/member/upload_leistungsbescheid.php";
    static constexpr const char *profilePath = "/api/auth/get_profile.php";

    enum class Upload {
        Accept, // a part named "file" is taken; any other body is refused
        Refuse, // {"success": false, "message": ...}
        Slow,   // taken after two seconds
        Hang,   // never answered
    };

    // A record answer with the three keys at the top level, or under "data".
    static QByteArray recordJson(const QByteArray &stufen, const QByteArray &personalData,
                                 const QByteArray &acceptances, bool underData = false);
    static QByteArray samplePersonalData();
    static void serveRecord(FakeBackend &backend, const QByteArray &answer, int status = 200);
    // The four updates: all accepted, or all refused with `message`.
    static void serveUpdates(FakeBackend &backend, bool accept, const QString &message = QString());
    // The profile that holds the member's landline; none leaves "telefon_fix" out.
    static void serveProfile(FakeBackend &backend, const QString &landline, bool present = true);
    static void serveUpload(FakeBackend &backend, Upload kind);
};
