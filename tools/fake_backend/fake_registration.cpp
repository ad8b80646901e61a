/*
 * Simulates the registration API in memory by installing one POST handler per operation on the
 * backend. Each handler enters route(), which sends uploads straight to upload() and otherwise
 * parses a JSON body, demands an anonymous_id and dispatches by operation name. The operations
 * share the applicants in m_applicants: save_step collects answers and stage times, finalize turns
 * those times into stage records, and check_status reports them. Later corrections through
 * save_step rebuild the affected records.
 */
#include "fake_registration.h"

#include "fake_backend.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

FakeResponse registrationAnswer(const Json &body, int status = 200)
{
    return FakeResponse::json(QByteArray::fromStdString(body.dump()), status);
}

// Failures are told by "success": false, and the HTTP status stays 200 unless the caller passes
// another. An unknown application is thus a 200 answer, while missing input is a 400.
FakeResponse registrationFailure(const char *message, int status = 200)
{
    return registrationAnswer(Json{{"success", false}, {"message", message}}, status);
}

QString registrationText(const Json &object, const char *key)
{
    // Also catches the discarded value that a failed parse leaves in route(), so a broken body
    // ends as an empty anonymous_id. Missing and non-string values come back empty as well, so
    // callers need only one check.
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// Takes one year off while this year's birthday is still ahead. Born 2008-06-15, a person is 15 on
// 2024-06-14 (16 minus 1) and 16 a day later; someone born on 29 February turns a year older on 1
// March in common years.
int registrationAge(QDate birth, QDate today)
{
    int age = today.year() - birth.year();
    if (today.month() < birth.month()
        || (today.month() == birth.month() && today.day() < birth.day()))
        --age;
    return age;
}

} // namespace

namespace {
// These names form the URLs and are also what route() compares against. The last one has no
// comparison there and is reached as the fall-through, so a new name needs its own branch in
// route() or it would end in remove().
const char *const registrationOperations[] = {"start",
                                              "get_state",
                                              "save_step",
                                              "check_age",
                                              "check_status",
                                              "finalize",
                                              "withdraw",
                                              "upload_leistungsbescheid",
                                              "delete_leistungsbescheid"};
} // namespace

FakeRegistration::FakeRegistration(FakeBackend &backend, QObject *parent)
    : QObject(parent)
    , m_backend(&backend)
{
    for (const char *operation : registrationOperations) {
        const QString name = QString::fromLatin1(operation);
        // "start" becomes "/api/public/wizard/start.php". The handler holds a bare this, which is
        // why the destructor has to replace it.
        backend.setHandler(
            "POST", QLatin1String(basePath) + name + QStringLiteral(".php"),
            [this, name](const RecordedRequest &request) { return route(name, request); });
    }
}

FakeRegistration::~FakeRegistration()
{
    // The QPointer is null when the backend was destroyed first, and then there are no routes left
    // to take off.
    if (!m_backend)
        return;
    for (const char *operation : registrationOperations) {
        m_backend->setHandler(
            "POST", QLatin1String(basePath) + QLatin1String(operation) + QStringLiteral(".php"),
            FakeBackend::Handler());
    }
}

FakeRegistration::Applicant &FakeRegistration::applicant(const QString &id)
{
    // Inserts a default applicant for a new id. The reference holds only until another insertion
    // into the hash, which may move the entries.
    return m_applicants[id];
}

// Unlike applicant(), this never inserts, so get_state and check_status can tell an unknown id
// from a known one without creating it.
const FakeRegistration::Applicant *FakeRegistration::find(const QString &id) const
{
    const auto it = m_applicants.constFind(id);
    return it == m_applicants.constEnd() ? nullptr : &*it;
}

FakeResponse FakeRegistration::route(const QString &operation, const RecordedRequest &request)
{
    // Has to come before the JSON parse, because an upload carries its id in a multipart form.
    if (operation == QLatin1String("upload_leistungsbescheid"))
        return upload(request);
    // The last argument turns exceptions off: a malformed body gives a discarded value and is
    // answered with 400 below.
    const Json body =
        Json::parse(request.body.constBegin(), request.body.constEnd(), nullptr, false);
    const QString id = registrationText(body, "anonymous_id");
    if (id.isEmpty())
        return registrationFailure("anonymous_id missing", 400);
    if (operation == QLatin1String("start"))
        return start(id);
    if (operation == QLatin1String("get_state"))
        return getState(id);
    if (operation == QLatin1String("save_step"))
        return saveStep(id, body);
    if (operation == QLatin1String("check_age"))
        return checkAge(id, body);
    if (operation == QLatin1String("check_status"))
        return checkStatus(id);
    if (operation == QLatin1String("finalize"))
        return finalize(id);
    if (operation == QLatin1String("withdraw"))
        return withdraw(id);
    return remove(id, body);
}

FakeResponse FakeRegistration::start(const QString &id)
{
    // Starting again with a known id resets nothing and returns the step reached so far; a new id
    // gets "intro".
    Applicant &person = applicant(id);
    return registrationAnswer(Json{{"success", true},
                                   {"anonymous_id", id.toStdString()},
                                   {"current_step", person.currentStep.toStdString()}});
}

FakeRegistration::Json FakeRegistration::files(const Applicant &person) const
{
    Json list = Json::array();
    for (const Notice &notice : person.notices) {
        list.push_back(Json{{"id", notice.id},
                            {"file_name", notice.fileName.toStdString()},
                            {"file_size", notice.size},
                            {"mime_type", "application/octet-stream"}});
    }
    return list;
}

FakeResponse FakeRegistration::getState(const QString &id)
{
    const Applicant *person = find(id);
    if (!person)
        return registrationFailure("unknown application");
    Json answer{{"success", true}, {"current_step", person->currentStep.toStdString()}};
    // The number is left out until check_age has reserved one, so a client sees a missing key
    // rather than an empty string.
    if (!person->mitgliedernummer.isEmpty())
        answer["mitgliedernummer"] = person->mitgliedernummer.toStdString();
    answer["data"] = person->data;
    answer["leistungsbescheid_files"] = files(*person);
    return registrationAnswer(answer);
}

FakeResponse FakeRegistration::saveStep(const QString &id, const Json &body)
{
    Applicant &person = applicant(id);
    const QString step = registrationText(body, "step");
    // Steps that map to no stage give 0. After submission they are refused just below, before the
    // check for missing data, so an empty step then gets "already submitted" rather than a 400.
    const int stage = stageOf(step);
    // Once submitted, only a correction of stages 1 to 5 saves.
    if (person.submitted && (stage < 1 || stage > 5))
        return registrationFailure("already submitted");
    // The body is known to be an object here, since route() has already found an anonymous_id in
    // it.
    const auto data = body.find("data");
    if (step.isEmpty() || data == body.end() || !data->is_object())
        return registrationFailure("step or data missing", 400);
    // Merges key by key, so answers from earlier steps survive and a repeated key takes the newer
    // value.
    for (auto it = data->begin(); it != data->end(); ++it)
        person.data[it.key()] = it.value();
    // Stage 0 saves its answers but no time, so it never gets a stage record.
    if (stage > 0)
        person.filledAt[stage] = QDateTime::currentDateTime();
    if (!person.submitted) {
        // Only an unsubmitted form moves its step; after submission it stays "done" through every
        // correction.
        person.currentStep = step;
    } else {
        // A corrected stage waits for the board again; a changed financial situation brings the
        // payment stage's record back or takes it away.
        const Json fresh = stageRecords(person);
        // Gives a null value when the stage has no fresh record, as for stage 4 of a fee-exempt
        // applicant. Callers test for null before appending.
        const auto freshRecord = [&fresh](int number) {
            const auto it = std::find_if(fresh.begin(), fresh.end(), [number](const Json &r) {
                return r.value("stufe", 0) == number;
            });
            return it == fresh.end() ? Json() : *it;
        };
        Json kept = Json::array();
        bool hasPayment = false;
        for (const Json &record : person.stufen) {
            const int number = record.value("stufe", 0);
            // Drops the corrected stage, to be replaced by a fresh record, and the payment record
            // once the new answers are fee-exempt. The other records are copied unchanged, so
            // their status and approvals survive the correction.
            if (number == stage || (number == 4 && isFeeExempt(person.data)))
                continue;
            hasPayment = hasPayment || number == 4;
            kept.push_back(record);
        }
        if (const Json record = freshRecord(stage); !record.is_null())
            kept.push_back(record);
        // Someone who saved stage 4 but was exempt at submission has no payment record. When a
        // corrected stage 3 ends the exemption, the record returns with the time kept in filledAt;
        // if stage 4 was never saved, nothing is added.
        if (stage == 3 && !hasPayment) {
            if (const Json record = freshRecord(4); !record.is_null())
                kept.push_back(record);
        }
        // Fresh records were appended at the end, so correcting stage 3 of 1 to 5 gives 1, 2, 4,
        // 5, 3 until this restores the order.
        std::sort(kept.begin(), kept.end(), [](const Json &a, const Json &b) {
            return a.value("stufe", 0) < b.value("stufe", 0);
        });
        person.stufen = kept;
    }
    return registrationAnswer(Json{{"success", true}});
}

// Sub-steps fold into their stage: a step starting with "1" is stage 1 and "3_upload" is stage 3.
// Otherwise the whole text must be a number from 2 to 8, so "intro" and "9" give 0.
int FakeRegistration::stageOf(const QString &step)
{
    if (step.startsWith(QLatin1Char('1')))
        return 1;
    if (step == QLatin1String("3_upload"))
        return 3;
    bool number = false;
    const int stage = step.toInt(&number);
    return number && stage >= 2 && stage <= 8 ? stage : 0;
}

bool FakeRegistration::isFeeExempt(const Json &data)
{
    const auto it = data.find("finanzielle_situation");
    // A missing or non-string answer counts as not exempt, so the payment stage stays until an
    // exempt code is saved.
    if (it == data.end() || !it->is_string())
        return false;
    const std::string code = it->get<std::string>();
    return code == "buergergeld" || code == "sozialamt" || code == "alg1" || code == "krankengeld";
}

FakeRegistration::Json FakeRegistration::stageRecords(const Applicant &person)
{
    Json records = Json::array();
    // QMap iterates in key order, so the records come out sorted by stage. Saved stages 1, 3 and 4
    // with "alg1" give records for 1 and 3 only.
    for (auto it = person.filledAt.constBegin(); it != person.filledAt.constEnd(); ++it) {
        if (it.key() == 4 && isFeeExempt(person.data))
            continue;
        records.push_back(
            Json{{"stufe", it.key()},
                 {"status", "ausgefuellt"},
                 {"ausgefuellt_am",
                  it.value().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()},
                 {"geprueft_am", nullptr},
                 {"notiz", nullptr},
                 {"approvals", Json::array()}});
    }
    return records;
}

FakeResponse FakeRegistration::checkAge(const QString &id, const Json &body)
{
    Applicant &person = applicant(id);
    const QDate birth =
        QDate::fromString(registrationText(body, "geburtsdatum"), QStringLiteral("yyyy-MM-dd"));
    // Impossible dates such as 2008-02-30 fail to parse and are refused here too, before anything
    // about the applicant's age or number changes.
    if (!birth.isValid())
        return registrationFailure("geburtsdatum invalid", 400);
    // A default QDate is invalid, so the real date applies until a test sets one.
    const int age = registrationAge(birth, m_today.isValid() ? m_today : QDate::currentDate());
    // 18 and over is "ok", 16 and 17 are "minor", and 15 or less is "too_young", which reserves no
    // member number below.
    const char *status = age >= 18 ? "ok" : age >= 16 ? "minor" : "too_young";
    Json answer{{"success", true}, {"status", status}};
    if (age >= 16) {
        person.minor = age < 18;
        // A number is reserved once per applicant, so checking again returns the same one. The
        // first is "A10001", the next new applicant gets "A10002".
        if (person.mitgliedernummer.isEmpty())
            person.mitgliedernummer =
                QStringLiteral("A%1").arg(m_nextNumber++, 5, 10, QLatin1Char('0'));
        answer["mitgliedernummer"] = person.mitgliedernummer.toStdString();
    }
    if (m_keepCheckedBirthDate)
        person.data["geburtsdatum"] = birth.toString(Qt::ISODate).toStdString();
    if (!m_duplicateAction.isEmpty())
        answer["duplicate"] = Json{{"found", true}, {"action", m_duplicateAction.toStdString()}};
    else
        answer["duplicate"] = Json{{"found", false}};
    return registrationAnswer(answer);
}

FakeResponse FakeRegistration::checkStatus(const QString &id)
{
    // Each request uses up one delay, even for an unknown id.
    const int delayMs = m_statusDelays.isEmpty() ? 0 : m_statusDelays.takeFirst();
    // The answer is built now and only its delivery waits, so a delayed answer shows the state at
    // the time of the request, not at the time it arrives.
    FakeResponse response = checkStatusAnswer(id);
    response.delayMs = delayMs;
    return response;
}

FakeResponse FakeRegistration::checkStatusAnswer(const QString &id) const
{
    const Applicant *person = find(id);
    if (!person)
        return registrationAnswer(Json{{"success", false}});
    Json answer{{"success", true}};
    if (!person->mitgliedernummer.isEmpty())
        answer["mitgliedernummer"] = person->mitgliedernummer.toStdString();
    if (person->submitted) {
        // The status depends on the minor flag alone; activation and the stage records are
        // reported beside it and do not change it.
        answer["status"] = person->minor ? "waiting_for_parent_consent" : "neu";
        answer["user_id"] = person->userId;
        answer["is_minor"] = person->minor;
        answer["is_active"] = person->active;
        answer["stufen"] = person->stufen;
    } else {
        answer["status"] = "nicht_verifiziert";
    }
    return registrationAnswer(answer);
}

FakeResponse FakeRegistration::finalize(const QString &id)
{
    Applicant &person = applicant(id);
    // Checked before the submission, so a scripted failure leaves the form unsubmitted and a later
    // finalize can still go through.
    if (!m_finalizeFailure.isEmpty()) {
        return registrationAnswer(
            Json{{"success", false}, {"code", m_finalizeFailure.toStdString()}});
    }
    // Finalizing again keeps the first user id and repeats the same 201 answer. Stage records that
    // a test set beforehand are kept, as they are built only when the list is empty.
    if (!person.submitted) {
        person.submitted = true;
        person.userId = m_nextUserId++;
        person.currentStep = QStringLiteral("done");
        // The board's review starts: every filled stage waits for it.
        if (person.stufen.empty())
            person.stufen = stageRecords(person);
    }
    return registrationAnswer(Json{{"success", true},
                                   {"mitgliedernummer", person.mitgliedernummer.toStdString()},
                                   {"user_id", person.userId},
                                   {"status", person.minor ? "waiting_for_parent_consent" : "neu"},
                                   {"is_minor", person.minor},
                                   {"message", "Antrag eingegangen"}},
                              201);
}

FakeResponse FakeRegistration::withdraw(const QString &id)
{
    // Looks before indexing, because operator[] alone would create an applicant for an unknown id.
    Applicant *person = m_applicants.contains(id) ? &m_applicants[id] : nullptr;
    if (!person || !person->submitted)
        return registrationFailure("nothing to withdraw");
    if (!m_withdrawSucceeds)
        return registrationFailure("withdraw refused");
    person->withdrawn = true;
    return registrationAnswer(Json{{"success", true}});
}

FakeResponse FakeRegistration::upload(const RecordedRequest &request)
{
    QString id;
    QString category;
    // Optional, so that a missing file part can be told from an empty file: the first is refused
    // below, the second is accepted.
    std::optional<FormPart> file;
    const QList<FormPart> parts = request.formParts();
    QList<UploadPart> recorded;
    for (const FormPart &part : parts)
        recorded.append(UploadPart{part.name, part.fileName, part.contentType, part.content});
    m_uploads.append(recorded);
    // When a part name repeats, the last one wins; parts with other names are recorded but
    // otherwise ignored.
    for (const FormPart &part : parts) {
        if (part.name == QLatin1String("anonymous_id"))
            id = QString::fromUtf8(part.content);
        else if (part.name == QLatin1String("category"))
            category = QString::fromUtf8(part.content);
        else if (part.name == QLatin1String("file"))
            file = part;
    }
    if (id.isEmpty() || !file)
        return registrationFailure("Datei fehlt", 400);
    Applicant &person = applicant(id);
    // Checked before adding, so the twentieth notice is still accepted and the twenty-first gets
    // 409.
    if (person.notices.size() >= maxNotices)
        return registrationFailure("Limit erreicht", 409);
    // Starts from the new file, so the limit covers the sum after the upload: exactly 100,000,000
    // bytes pass and one more gives 413.
    qint64 total = file->content.size();
    for (const Notice &notice : std::as_const(person.notices))
        total += notice.size;
    if (total > maxTotalBytes)
        return registrationFailure("Gesamtlimit erreicht", 413);
    // The id is taken only after every check has passed, so refused uploads use none up and the
    // first stored notice is 9001.
    Notice notice{m_nextFileId++, file->fileName, category, file->content.size()};
    person.notices.append(notice);
    // Built after the append, which makes list.back() the notice just stored.
    const Json list = files(person);
    FakeResponse answer = registrationAnswer(
        Json{{"success", true}, {"files", list}, {"file", list.back()}, {"total_bytes", total}});
    // The notice is already stored by now, so a client whose answer stalls still finds the file
    // through get_state.
    if (m_stallUploads)
        answer.stallAfter = 0;
    return answer;
}

FakeResponse FakeRegistration::remove(const QString &id, const Json &body)
{
    Applicant &person = applicant(id);
    const auto fileId = body.find("file_id");
    if (fileId == body.end() || !fileId->is_number())
        return registrationFailure("file_id missing", 400);
    const qint64 wanted = fileId->get<qint64>();
    // Searches this applicant's notices only, so another applicant's file id ends in the 404
    // below. Returning right after the removal means the shifted indexes are never used.
    for (qsizetype i = 0; i < person.notices.size(); ++i) {
        if (person.notices.at(i).id == wanted) {
            person.notices.removeAt(i);
            return registrationAnswer(Json{{"success", true}, {"files", files(person)}});
        }
    }
    return registrationFailure("not found", 404);
}
