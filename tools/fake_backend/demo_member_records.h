#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

class FakeBackend;
struct RecordedRequest;

// The demo members' own records as the server keeps them while the backend runs: one record per
// member with the personal data that the profile, the personal-data dialog and the verification
// record all show, the verification stages and the uploaded benefits notices. The profile
// answers its fields at the top level; the personal-data save, the e-mail change and the four
// stage saves change what the next load returns, and each stage save puts its stage to
// "ausgefuellt" (waiting for the board). The e-mail change refuses, with the server's messages,
// a current password that is empty or wrong (every demo member's is `demoPassword`) and an
// address the server does not take. The member is the one named in the body, or the one whose
// access token the request carries; any other request gets a sample member's record.
class DemoMemberRecords
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char *demoPassword = "demo1234";
    static constexpr const char *sampleMember = "M12345";

    struct Notice
    {
        QString fileName;
        qint64 size = 0;
        QDateTime uploadedAt;
    };

    struct Record
    {
        QString mitgliedernummer;
        QString status;
        // The member's data under the keys of the record's "personal_data".
        Json personalData = Json::object();
        // The verification stages 1 to 5, as the record lists them.
        Json stufen = Json::array();
        Json documentAcceptances = Json::object();
        // Stored with the record, never listed in it.
        QList<Notice> notices;
    };

    // The routes of the profile, the personal data and the verification record.
    static std::shared_ptr<DemoMemberRecords> install(FakeBackend &backend);

    // The record of a member number (made from the demo member or the sample when missing).
    Record &record(const QString &mitgliedernummer);

    // The server's messages.
    static constexpr const char *passwordMissing = "Bitte geben Sie Ihr aktuelles Passwort ein.";
    static constexpr const char *passwordWrong = "Das aktuelle Passwort ist falsch.";
    static constexpr const char *emailInvalid = "Ungültige E-Mail-Adresse.";
    static constexpr const char *emailTaken = "Diese E-Mail-Adresse wird bereits verwendet.";

    // Whether the server takes an address: one "@", a local part and a domain with a dot, no
    // blanks or control characters anywhere.
    static bool isAcceptedEmail(const QString &address);

private:
    // The member a request is for: the body's "mitgliedernummer", else the access token's.
    QString memberOf(const RecordedRequest &request) const;
    Record makeRecord(const QString &mitgliedernummer) const;
    Json profile(const Record &record) const;
    void setStage(Record &record, int stufe, const char *status);

    QHash<QString, Record> m_records;
};
