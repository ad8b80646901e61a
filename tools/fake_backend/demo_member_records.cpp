#include "demo_member_records.h"

#include "demo_members.h"
#include "demo_verification.h"
#include "fake_backend.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

using RecordsJson = DemoMemberRecords::Json;

FakeResponse recordsAnswer(const RecordsJson &body)
{
    return FakeResponse::json(QByteArray::fromStdString(body.dump()));
}

FakeResponse recordsRefusal(const char *message)
{
    return recordsAnswer({{"success", false}, {"message", message}});
}

RecordsJson recordsBody(const RecordedRequest &request)
{
    RecordsJson body = RecordsJson::parse(request.body.toStdString(), nullptr, false);
    return body.is_object() ? body : RecordsJson::object();
}

QString recordsText(const RecordsJson &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// The profile's fields that the personal-data dialog edits, in its order.
const char *const kRecordsProfileFields[] = {"vorname", "nachname", "strasse",       "hausnummer",
                                             "plz",     "ort",      "telefon_mobil", "telefon_fix"};

} // namespace

std::shared_ptr<DemoMemberRecords> DemoMemberRecords::install(FakeBackend &backend)
{
    auto records = std::make_shared<DemoMemberRecords>();
    DemoMemberRecords *self = records.get();
    backend.setHandler("POST", QStringLiteral("/api/auth/get_profile.php"),
                       [records, self](const RecordedRequest &request) {
                           return recordsAnswer(
                               self->profile(self->record(self->memberOf(request))));
                       });
    backend.setHandler(
        "POST", QStringLiteral("/api/auth/update_profile.php"),
        [records, self](const RecordedRequest &request) {
            const RecordsJson body = recordsBody(request);
            if (recordsText(body, "vorname").trimmed().isEmpty()
                || recordsText(body, "nachname").trimmed().isEmpty())
                return recordsRefusal("Vorname und Nachname sind Pflichtfelder.");
            Record &record = self->record(self->memberOf(request));
            for (const char *field : kRecordsProfileFields)
                record.personalData[field] = recordsText(body, field).trimmed().toStdString();
            return recordsAnswer({{"success", true}, {"message", "Profil aktualisiert"}});
        });
    backend.setHandler(
        "POST", QStringLiteral("/api/auth/change_email.php"),
        [records, self](const RecordedRequest &request) {
            const RecordsJson body = recordsBody(request);
            const QString password = recordsText(body, "password");
            if (password.isEmpty())
                return recordsRefusal(passwordMissing);
            if (password != QLatin1String(demoPassword))
                return recordsRefusal(passwordWrong);
            const QString address = recordsText(body, "new_email");
            if (!isAcceptedEmail(address))
                return recordsRefusal(emailInvalid);
            const QString member = self->memberOf(request);
            for (const DemoMembers::Member &other : DemoMembers::all()) {
                const QString theirs =
                    recordsText(self->record(other.mitgliedernummer).personalData, "email");
                if (other.mitgliedernummer.compare(member, Qt::CaseInsensitive) != 0
                    && theirs.compare(address, Qt::CaseInsensitive) == 0)
                    return recordsRefusal(emailTaken);
            }
            self->record(member).personalData["email"] = address.toStdString();
            return recordsAnswer({{"success", true}, {"message", "E-Mail-Adresse geändert"}});
        });

    backend.setHandler("GET", QString::fromLatin1(DemoVerification::recordPath),
                       [records, self](const RecordedRequest &request) {
                           const Record &record = self->record(self->memberOf(request));
                           return recordsAnswer(
                               {{"success", true},
                                {"data",
                                 {{"stufen", record.stufen},
                                  {"personal_data", record.personalData},
                                  {"document_acceptances", record.documentAcceptances}}}});
                       });
    backend.setHandler(
        "POST", QString::fromLatin1(DemoVerification::personalDataPath),
        [records, self](const RecordedRequest &request) {
            const RecordsJson body = recordsBody(request);
            if (recordsText(body, "vorname").trimmed().isEmpty()
                || recordsText(body, "nachname").trimmed().isEmpty())
                return recordsRefusal("Vorname und Nachname sind Pflichtfelder.");
            Record &record = self->record(self->memberOf(request));
            // Stage 2 sends its member type with the stored names; its country and mobile
            // number travel empty and keep what is stored, as the fields that are always sent
            // empty do.
            const bool memberType = body.contains("mitgliedsart");
            for (auto it = body.begin(); it != body.end(); ++it) {
                if (!it->is_string())
                    continue;
                const bool empty = it->get<std::string>().empty();
                const std::string &key = it.key();
                if (empty
                    && (key == "vorname2" || key == "bundesland" || key == "telefon_fix"
                        || (memberType && (key == "land" || key == "telefon_mobil"))))
                    continue;
                record.personalData[key] = it.value();
            }
            self->setStage(record, memberType ? 2 : 1, "ausgefuellt");
            return recordsAnswer({{"success", true}, {"message", "Gespeichert"}});
        });
    backend.setHandler(
        "POST", QString::fromLatin1(DemoVerification::financialPath),
        [records, self](const RecordedRequest &request) {
            const QString code = recordsText(recordsBody(request), "finanzielle_situation");
            if (code != QLatin1String("buergergeld") && code != QLatin1String("sozialamt")
                && code != QLatin1String("nein"))
                return recordsRefusal("Ungültige Auswahl.");
            Record &record = self->record(self->memberOf(request));
            record.personalData["finanzielle_situation"] = code.toStdString();
            self->setStage(record, 3, "ausgefuellt");
            return recordsAnswer({{"success", true}, {"message", "Gespeichert"}});
        });
    backend.setHandler(
        "POST", QString::fromLatin1(DemoVerification::paymentPath),
        [records, self](const RecordedRequest &request) {
            const RecordsJson body = recordsBody(request);
            const QString method = recordsText(body, "zahlungsmethode");
            if (method != QLatin1String("ueberweisung")
                && method != QLatin1String("sepa_lastschrift")
                && method != QLatin1String("dauerauftrag"))
                return recordsRefusal("Ungültige Zahlungsmethode.");
            const auto day = body.find("zahlungstag");
            if (day != body.end()
                && (!day->is_number_integer() || day->get<int>() < 1 || day->get<int>() > 31))
                return recordsRefusal("Ungültiger Zahlungstag.");
            Record &record = self->record(self->memberOf(request));
            record.personalData["zahlungsmethode"] = method.toStdString();
            if (day != body.end())
                record.personalData["zahlungstag"] = *day;
            self->setStage(record, 4, "ausgefuellt");
            return recordsAnswer({{"success", true}, {"message", "Gespeichert"}});
        });
    backend.setHandler("POST", QString::fromLatin1(DemoVerification::startPath),
                       [records, self](const RecordedRequest &request) {
                           const RecordsJson body = recordsBody(request);
                           const QString option = recordsText(body, "mitgliedschaftsbeginn_option");
                           const QString date = recordsText(body, "mitgliedschaftsbeginn_datum");
                           if (option != QLatin1String("ab_verifizierung")
                               && option != QLatin1String("gruendungsdatum")
                               && option != QLatin1String("anderes_datum"))
                               return recordsRefusal("Ungültige Auswahl.");
                           if (option == QLatin1String("anderes_datum")
                               && !QDate::fromString(date, Qt::ISODate).isValid())
                               return recordsRefusal("Bitte ein gültiges Datum angeben.");
                           Record &record = self->record(self->memberOf(request));
                           record.personalData["mitgliedschaftsbeginn_option"] =
                               option.toStdString();
                           if (date.isEmpty())
                               record.personalData["mitgliedschaftsbeginn_datum"] = nullptr;
                           else
                               record.personalData["mitgliedschaftsbeginn_datum"] =
                                   date.toStdString();
                           self->setStage(record, 5, "ausgefuellt");
                           return recordsAnswer({{"success", true}, {"message", "Gespeichert"}});
                       });
    backend.setHandler(
        "POST", QString::fromLatin1(DemoVerification::uploadPath),
        [records, self](const RecordedRequest &request) {
            const QList<FormPart> parts = request.formParts();
            const auto file = std::find_if(parts.begin(), parts.end(), [](const FormPart &part) {
                return part.name == QLatin1String("file");
            });
            if (file == parts.end())
                return recordsRefusal("Keine Datei erhalten");
            static const QStringList allowed = {QStringLiteral("pdf"), QStringLiteral("jpg"),
                                                QStringLiteral("jpeg"), QStringLiteral("png")};
            if (!allowed.contains(QFileInfo(file->fileName).suffix().toLower()))
                return recordsRefusal("Dateityp nicht erlaubt");
            if (file->content.size() > 10LL * 1024 * 1024)
                return recordsRefusal("Datei zu groß (max. 10 MB)");
            Record &record = self->record(self->memberOf(request));
            record.notices.append(Notice{QFileInfo(file->fileName).fileName(), file->content.size(),
                                         QDateTime::currentDateTime()});
            return recordsAnswer({{"success", true}, {"message", "Leistungsbescheid hochgeladen"}});
        });
    return records;
}

DemoMemberRecords::Record &DemoMemberRecords::record(const QString &mitgliedernummer)
{
    const QString key = mitgliedernummer.toUpper();
    auto it = m_records.find(key);
    if (it == m_records.end())
        it = m_records.insert(key, makeRecord(key));
    return *it;
}

bool DemoMemberRecords::isAcceptedEmail(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

QString DemoMemberRecords::memberOf(const RecordedRequest &request) const
{
    const QString named = recordsText(recordsBody(request), "mitgliedernummer");
    if (!named.isEmpty())
        return named;
    const QByteArray authorization = request.header("Authorization");
    for (const DemoMembers::Member &member : DemoMembers::all()) {
        if (authorization == "Bearer " + DemoMembers::accessToken(member.mitgliedernummer).toUtf8())
            return member.mitgliedernummer;
    }
    return QString::fromLatin1(sampleMember);
}

DemoMemberRecords::Record DemoMemberRecords::makeRecord(const QString &mitgliedernummer) const
{
    Record made;
    made.mitgliedernummer = mitgliedernummer;
    made.status = QStringLiteral("active");
    made.personalData = Json::parse(DemoVerification::samplePersonalData().toStdString());
    // The fee banner's payment data, as a member who pays by direct debit keeps them.
    made.personalData["zahlungsmethode"] = "sepa_lastschrift";
    made.personalData["zahlungstag"] = 15;
    QString name = QStringLiteral("Erika Musterfrau");
    if (const DemoMembers::Member *member = DemoMembers::find(mitgliedernummer)) {
        made.mitgliedernummer = member->mitgliedernummer;
        made.status = member->status;
        name = member->name;
        made.personalData["email"] = member->email.toStdString();
    }
    const int blank = name.indexOf(QLatin1Char(' '));
    made.personalData["vorname"] = name.left(blank).toStdString();
    made.personalData["vorname2"] = "";
    made.personalData["nachname"] = name.mid(blank + 1).toStdString();
    // Half way through: the personal data checked, the member type waiting for the board, the
    // financial situation refused with a note, the rest open.
    made.stufen = Json::array({Json{{"stufe", 1}, {"status", "geprueft"}, {"notiz", nullptr}},
                               Json{{"stufe", 2}, {"status", "ausgefuellt"}, {"notiz", nullptr}},
                               Json{{"stufe", 3},
                                    {"status", "abgelehnt"},
                                    {"notiz", "Bitte den aktuellen Bescheid hochladen."}}});
    made.documentAcceptances = Json{{"datenschutz", "2025-08-03 10:15:00"},
                                    {"satzung", "2025-08-03T10:16:00Z"},
                                    {"widerrufsbelehrung", nullptr}};
    return made;
}

DemoMemberRecords::Json DemoMemberRecords::profile(const Record &record) const
{
    const Json &data = record.personalData;
    const auto text = [&data](const char *key) {
        const auto it = data.find(key);
        return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    Json answer = {{"success", true},
                   {"status", record.status.toStdString()},
                   {"mitgliedernummer", record.mitgliedernummer.toStdString()},
                   {"name", text("vorname") + ' ' + text("nachname")},
                   {"email", text("email")},
                   {"role", "mitglied"}};
    for (const char *field : kRecordsProfileFields)
        answer[field] = text(field);
    answer["mitgliedsart"] = data.value("mitgliedsart", Json());
    answer["zahlungsmethode"] = data.value("zahlungsmethode", Json());
    const Json day = data.value("zahlungstag", Json());
    answer["zahlungstag"] =
        day.is_number_integer() ? Json(std::to_string(day.get<int>())) : Json(day);
    answer["beitrag_bezahlt"] = true;
    answer["beitrag_jahr"] = QDate::currentDate().year();
    answer["created_at"] = "2023-01-15 10:00:00";
    answer["last_login"] =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    answer["mitgliedschaft_datum"] = "2023-02-01";
    return answer;
}

void DemoMemberRecords::setStage(Record &record, int stufe, const char *status)
{
    for (Json &stage : record.stufen) {
        if (stage.value("stufe", 0) == stufe) {
            stage["status"] = status;
            stage["notiz"] = nullptr;
            return;
        }
    }
    record.stufen.push_back(Json{{"stufe", stufe}, {"status", status}, {"notiz", nullptr}});
    std::sort(record.stufen.begin(), record.stufen.end(), [](const Json &a, const Json &b) {
        return a.value("stufe", 0) < b.value("stufe", 0);
    });
}
