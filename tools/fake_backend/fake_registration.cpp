#include "fake_registration.h"

#include "fake_backend.h"

#include <QRegularExpression>

namespace {

using Json = nlohmann::ordered_json;

FakeResponse registrationAnswer(const Json &body, int status = 200)
{
    return FakeResponse::json(QByteArray::fromStdString(body.dump()), status);
}

FakeResponse registrationFailure(const char *message, int status = 200)
{
    return registrationAnswer(Json{{"success", false}, {"message", message}}, status);
}

QString registrationText(const Json &object, const char *key)
{
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

struct RegistrationPart
{
    QString name;
    QString fileName;
    QString contentType;
    QByteArray content;
};

// The parts of a multipart/form-data body, enough for the upload's three fields.
QList<RegistrationPart> registrationParts(const RecordedRequest &request)
{
    QList<RegistrationPart> parts;
    const QByteArray type = request.header("Content-Type");
    const int at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    const QByteArray &body = request.body;
    qsizetype from = body.indexOf(delimiter);
    while (from >= 0) {
        from += delimiter.size();
        if (body.mid(from, 2) == "--")
            break;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", from);
        const qsizetype next = body.indexOf(delimiter, from);
        if (headEnd < 0 || next < 0)
            break;
        const QString head = QString::fromUtf8(body.mid(from, headEnd - from));
        RegistrationPart part;
        static const QRegularExpression name(QStringLiteral("name=\"([^\"]*)\""));
        static const QRegularExpression file(QStringLiteral("filename=\"([^\"]*)\""));
        if (const auto match = name.match(head); match.hasMatch())
            part.name = match.captured(1);
        if (const auto match = file.match(head); match.hasMatch())
            part.fileName = match.captured(1);
        static const QRegularExpression partType(
            QStringLiteral("(?:^|\r\n)Content-Type:\\s*([^\r\n]*)"),
            QRegularExpression::CaseInsensitiveOption);
        if (const auto match = partType.match(head); match.hasMatch())
            part.contentType = match.captured(1).trimmed();
        // The content ends before the CRLF that precedes the next delimiter.
        part.content = body.mid(headEnd + 4, next - (headEnd + 4) - 2);
        parts.append(part);
        from = next;
    }
    return parts;
}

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
        backend.setHandler(
            "POST", QLatin1String(basePath) + name + QStringLiteral(".php"),
            [this, name](const RecordedRequest &request) { return route(name, request); });
    }
}

FakeRegistration::~FakeRegistration()
{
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
    return m_applicants[id];
}

const FakeRegistration::Applicant *FakeRegistration::find(const QString &id) const
{
    const auto it = m_applicants.constFind(id);
    return it == m_applicants.constEnd() ? nullptr : &*it;
}

FakeResponse FakeRegistration::route(const QString &operation, const RecordedRequest &request)
{
    if (operation == QLatin1String("upload_leistungsbescheid"))
        return upload(request);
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
    if (!person->mitgliedernummer.isEmpty())
        answer["mitgliedernummer"] = person->mitgliedernummer.toStdString();
    answer["data"] = person->data;
    answer["leistungsbescheid_files"] = files(*person);
    return registrationAnswer(answer);
}

FakeResponse FakeRegistration::saveStep(const QString &id, const Json &body)
{
    Applicant &person = applicant(id);
    if (person.submitted)
        return registrationFailure("already submitted");
    const QString step = registrationText(body, "step");
    const auto data = body.find("data");
    if (step.isEmpty() || data == body.end() || !data->is_object())
        return registrationFailure("step or data missing", 400);
    for (auto it = data->begin(); it != data->end(); ++it)
        person.data[it.key()] = it.value();
    person.currentStep = step;
    return registrationAnswer(Json{{"success", true}});
}

FakeResponse FakeRegistration::checkAge(const QString &id, const Json &body)
{
    Applicant &person = applicant(id);
    const QDate birth =
        QDate::fromString(registrationText(body, "geburtsdatum"), QStringLiteral("yyyy-MM-dd"));
    if (!birth.isValid())
        return registrationFailure("geburtsdatum invalid", 400);
    const int age = registrationAge(birth, m_today.isValid() ? m_today : QDate::currentDate());
    const char *status = age >= 18 ? "ok" : age >= 16 ? "minor" : "too_young";
    Json answer{{"success", true}, {"status", status}};
    if (age >= 16) {
        person.minor = age < 18;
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
    const int delayMs = m_statusDelays.isEmpty() ? 0 : m_statusDelays.takeFirst();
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
    if (!m_finalizeFailure.isEmpty()) {
        return registrationAnswer(
            Json{{"success", false}, {"code", m_finalizeFailure.toStdString()}});
    }
    if (!person.submitted) {
        person.submitted = true;
        person.userId = m_nextUserId++;
        person.currentStep = QStringLiteral("done");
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
    std::optional<RegistrationPart> file;
    const QList<RegistrationPart> parts = registrationParts(request);
    QList<UploadPart> recorded;
    for (const RegistrationPart &part : parts)
        recorded.append(UploadPart{part.name, part.fileName, part.contentType, part.content});
    m_uploads.append(recorded);
    for (const RegistrationPart &part : parts) {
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
    if (person.notices.size() >= maxNotices)
        return registrationFailure("Limit erreicht", 409);
    qint64 total = file->content.size();
    for (const Notice &notice : std::as_const(person.notices))
        total += notice.size;
    if (total > maxTotalBytes)
        return registrationFailure("Gesamtlimit erreicht", 413);
    Notice notice{m_nextFileId++, file->fileName, category, file->content.size()};
    person.notices.append(notice);
    const Json list = files(person);
    FakeResponse answer = registrationAnswer(
        Json{{"success", true}, {"files", list}, {"file", list.back()}, {"total_bytes", total}});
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
    for (qsizetype i = 0; i < person.notices.size(); ++i) {
        if (person.notices.at(i).id == wanted) {
            person.notices.removeAt(i);
            return registrationAnswer(Json{{"success", true}, {"files", files(person)}});
        }
    }
    return registrationFailure("not found", 404);
}
