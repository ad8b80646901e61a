/*
 * Installs scripted JSON answers on a FakeBackend, which then gives them to matching requests.
 * Nothing is stored here: the answers live in the backend's route table, and a later call for the
 * same path replaces the earlier one. The record, update and profile answers are standing ones,
 * while the upload answer is a handler that can look at the request. An answer queued on the
 * backend still comes before either kind.
 */
#include "demo_verification.h"

#include "fake_backend.h"

#include <nlohmann/json.hpp>

namespace {

QString verificationPath(const char *path)
{
    return QString::fromLatin1(path);
}

} // namespace

// The three arguments are spliced in as raw bytes, neither parsed nor escaped, so each must be a
// complete JSON value. With "[]", "{}", "[]" and underData true the result is
// {"success":true,"data":{"stufen":[],"personal_data":{},"document_acceptances":[]}}.
QByteArray DemoVerification::recordJson(const QByteArray &stufen, const QByteArray &personalData,
                                        const QByteArray &acceptances, bool underData)
{
    const QByteArray payload = "\"stufen\":" + stufen + ",\"personal_data\":" + personalData
                               + ",\"document_acceptances\":" + acceptances;
    if (underData)
        return "{\"success\":true,\"data\":{" + payload + "}}";
    return "{\"success\":true," + payload + "}";
}

QByteArray DemoVerification::samplePersonalData()
{
    // The last four fields are present with null rather than left out, so the sample also covers
    // null values.
    return QByteArrayLiteral(R"({
        "vorname": "Erika", "vorname2": "Maria", "nachname": "Mustermann",
        "geburtsname": "Gabler", "geburtsort": "Köln", "geburtsdatum": "1985-04-12",
        "strasse": "Heidestraße", "hausnummer": "17", "plz": "51147", "ort": "Köln",
        "bundesland": "Nordrhein-Westfalen", "land": "Deutschland",
        "telefon_mobil": "+49 151 2345678", "telefon_fix": "0221 987654",
        "email": "erika@example.org", "staatsangehoerigkeit": "deutsch",
        "muttersprache": "Deutsch", "geschlecht": "weiblich", "familienstand": "verheiratet",
        "aufenthaltsstatus": "deutsch", "mitgliedsart": "ordentlich",
        "finanzielle_situation": "nein", "zahlungsmethode": null, "zahlungstag": null,
        "mitgliedschaftsbeginn_option": null, "mitgliedschaftsbeginn_datum": null
    })");
}

void DemoVerification::serveRecord(FakeBackend &backend, const QByteArray &answer, int status)
{
    backend.setRoute("GET", verificationPath(recordPath), FakeResponse::json(answer, status));
}

// One body serves all four POST paths. A refusal shows only in "success": false, because the HTTP
// status stays 200 either way.
void DemoVerification::serveUpdates(FakeBackend &backend, bool accept, const QString &message)
{
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    answer["success"] = accept;
    // An empty message leaves the key out instead of sending an empty string.
    if (!message.isEmpty())
        answer["message"] = message.toStdString();
    const QByteArray body = QByteArray::fromStdString(answer.dump());
    for (const char *path : {personalDataPath, financialPath, paymentPath, startPath})
        backend.setRoute("POST", verificationPath(path), FakeResponse::json(body));
}

// With present false the landline argument is ignored; with present true an empty landline is sent
// as an empty string.
void DemoVerification::serveProfile(FakeBackend &backend, const QString &landline, bool present)
{
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    answer["success"] = true;
    answer["mitgliedernummer"] = "M-1001";
    answer["name"] = "Erika Mustermann";
    if (present)
        answer["telefon_fix"] = landline.toStdString();
    backend.setRoute("POST", verificationPath(profilePath),
                     FakeResponse::json(QByteArray::fromStdString(answer.dump())));
}

void DemoVerification::serveUpload(FakeBackend &backend, Upload kind)
{
    // A handler every time: a handler set before would otherwise win over a standing answer.
    backend.setHandler(
        "POST", verificationPath(uploadPath), [kind](const RecordedRequest &request) {
            switch (kind) {
            case Upload::Accept:
                if (!request.body.contains("name=\"file\""))
                    return FakeResponse::json(
                        R"({"success":false,"message":"Keine Datei erhalten"})");
                return FakeResponse::json(R"({"success":true,"message":"Hochgeladen"})");
            case Upload::Refuse:
                return FakeResponse::json(
                    R"({"success":false,"message":"Dateityp nicht erlaubt"})");
            case Upload::Slow: {
                FakeResponse slow =
                    FakeResponse::json(R"({"success":true,"message":"Hochgeladen"})");
                slow.delayMs = 2000;
                return slow;
            }
            case Upload::Hang:
                break;
            }
            FakeResponse never = FakeResponse::json(R"({"success":true})");
            // 24 * 3600 * 1000 is 86400000 ms, one day, which still fits an int. The connection
            // stays open meanwhile, so the client sees silence and not a broken connection.
            never.delayMs = 24 * 3600 * 1000;
            return never;
        });
}
