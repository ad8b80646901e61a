#include "demo_tickets.h"

#include "demo_members.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QFileInfo>
#include <QList>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

using TicketJson = nlohmann::ordered_json;

struct DemoTicket
{
    QString owner;
    TicketJson record;
    TicketJson translation; // null without one
    QList<TicketJson> comments;
    QList<TicketJson> attachments;
};

struct DemoAttachmentBytes
{
    qint64 id;
    QString filename;
    QByteArray bytes;
};

struct DemoTicketStore
{
    QList<DemoTicket> tickets;
    QList<DemoAttachmentBytes> files;
    qint64 nextCommentId = 1000;
    qint64 nextAttachmentId = 5000;

    DemoTicket *find(const QString &owner, qint64 id)
    {
        for (DemoTicket &ticket : tickets) {
            if (ticket.record["id"].get<qint64>() == id
                && ticket.owner.compare(owner, Qt::CaseInsensitive) == 0)
                return &ticket;
        }
        return nullptr;
    }
};

// The server writes its times without a zone, in its own local time.
std::string demoStamp(qint64 secondsAgo)
{
    return QDateTime::currentDateTime()
        .addSecs(-secondsAgo)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 24 * kHour;

FakeResponse ticketAnswer(const TicketJson &body, int status = 200)
{
    return FakeResponse::json(QByteArray::fromStdString(body.dump()), status);
}

FakeResponse ticketRefusal(const char *message, int status)
{
    return ticketAnswer({{"success", false}, {"message", message}}, status);
}

TicketJson ticketBody(const RecordedRequest &request)
{
    return TicketJson::parse(request.body.toStdString(), nullptr, false);
}

QString ticketText(const TicketJson &body, const char *key)
{
    if (!body.is_object() || !body.contains(key) || !body[key].is_string())
        return {};
    return QString::fromStdString(body[key].get<std::string>());
}

// The member whose own token the request carries, or nullptr.
const DemoMembers::Member *ticketCaller(const RecordedRequest &request)
{
    const QByteArray authorization = request.header("Authorization");
    for (const DemoMembers::Member &member : DemoMembers::all()) {
        if (authorization == "Bearer " + DemoMembers::accessToken(member.mitgliedernummer).toUtf8())
            return &member;
    }
    return nullptr;
}

// The caller asks about their own tickets.
bool ticketOwnRequest(const DemoMembers::Member *member, const TicketJson &body)
{
    return member
           && ticketText(body, "mitgliedernummer")
                      .compare(member->mitgliedernummer, Qt::CaseInsensitive)
                  == 0;
}

TicketJson staffComment(qint64 id, qint64 ticketId, const char *name, const char *role,
                        const char *text, qint64 secondsAgo)
{
    return {{"id", id},
            {"ticket_id", ticketId},
            {"user_nummer", "V0001"},
            {"user_name", name},
            {"user_role", role},
            {"comment", text},
            {"created_at", demoStamp(secondsAgo)},
            {"is_translated", false}};
}

void addDemoTickets(DemoTicketStore &store, const DemoMembers::Member &member, qint64 firstId)
{
    const std::string number = member.mitgliedernummer.toStdString();
    const std::string name = member.name.toStdString();

    DemoTicket fees;
    fees.owner = member.mitgliedernummer;
    fees.record = {{"id", firstId},
                   {"mitgliedernummer", number},
                   {"subject", "Beitrag doppelt abgebucht"},
                   {"message", "Im März wurde mein Mitgliedsbeitrag zweimal abgebucht. Bitte "
                               "prüfen Sie das und erstatten Sie den doppelten Betrag."},
                   {"status", "in_progress"},
                   {"priority", "high"},
                   {"category_id", 2},
                   {"category_name", "Beiträge"},
                   {"admin_name", "Petra Schulz"},
                   {"created_at", demoStamp(3 * kDay)},
                   {"updated_at", demoStamp(5 * kHour)},
                   {"closed_at", nullptr},
                   {"subject_is_translated", false}};
    fees.comments = {
        staffComment(store.nextCommentId++, firstId, "Petra Schulz", "kassierer",
                     "Danke für den Hinweis. Wir prüfen die Buchungen vom März.", 2 * kDay),
        {{"id", store.nextCommentId++},
         {"ticket_id", firstId},
         {"user_nummer", number},
         {"user_name", name},
         {"user_role", "mitglied"},
         {"comment", "Danke! Den Kontoauszug lade ich gleich hoch."},
         {"created_at", demoStamp(2 * kDay - kHour)},
         {"is_translated", false}},
        staffComment(store.nextCommentId++, firstId, "Petra Schulz", "kassierer",
                     "Die Erstattung ist angewiesen und kommt in den nächsten Tagen.", 5 * kHour),
    };
    fees.attachments = {{{"id", store.nextAttachmentId},
                         {"ticket_id", firstId},
                         {"original_filename", "kontoauszug_maerz.pdf"},
                         {"stored_filename", "a1b2c3.pdf"},
                         {"filesize", 184320},
                         {"uploaded_at", demoStamp(2 * kDay - 50 * 60)}}};
    store.files.append({store.nextAttachmentId++, QStringLiteral("kontoauszug_maerz.pdf"),
                        QByteArray("%PDF-1.4\n% demo statement\n")});

    DemoTicket card;
    card.owner = member.mitgliedernummer;
    card.record = {{"id", firstId + 1},
                   {"mitgliedernummer", number},
                   {"subject", "Mitgliedsausweis nicht erhalten"},
                   {"message", "Mein Ausweis ist nach sechs Wochen noch nicht angekommen."},
                   {"status", "open"},
                   {"priority", "medium"},
                   {"created_at", demoStamp(40 * 60)}};

    DemoTicket statutes;
    statutes.owner = member.mitgliedernummer;
    statutes.record = {{"id", firstId + 2},
                       {"mitgliedernummer", number},
                       {"subject", "Frage zur Satzung"},
                       {"message", "Darf ich als Fördermitglied an der Versammlung teilnehmen?"},
                       {"status", "waiting_member"},
                       {"priority", "low"},
                       {"category_name", "Mitgliedschaft"},
                       {"admin_name", "Ahmet Yılmaz"},
                       {"created_at", demoStamp(6 * kDay)},
                       {"updated_at", demoStamp(kDay)},
                       {"original_subject", "Question about the statutes"},
                       {"subject_is_translated", true}};
    statutes.translation = {
        {"subject", "Frage zur Satzung"},
        {"original_subject", "Question about the statutes"},
        {"subject_is_translated", true},
        {"message", "Darf ich als Fördermitglied an der Versammlung teilnehmen?"},
        {"original_message", "May I attend the general meeting as a supporting member?"},
        {"message_is_translated", true}};
    TicketJson answer = staffComment(store.nextCommentId++, firstId + 2, "Ahmet Yılmaz",
                                     "vorsitzer", "Ja, mit Rederecht, aber ohne Stimmrecht.", kDay);
    answer["is_translated"] = true;
    answer["original_comment"] = "Evet, söz hakkıyla ama oy hakkı olmadan.";
    statutes.comments = {answer};

    DemoTicket address;
    address.owner = member.mitgliedernummer;
    address.record = {{"id", firstId + 3},
                      {"mitgliedernummer", number},
                      {"subject", "Neue Anschrift"},
                      {"message", "Ich bin umgezogen, bitte ändern Sie meine Anschrift."},
                      {"status", "done"},
                      {"priority", "low"},
                      {"admin_name", "Petra Schulz"},
                      {"created_at", demoStamp(12 * kDay)},
                      {"updated_at", demoStamp(10 * kDay)},
                      {"closed_at", demoStamp(10 * kDay)}};
    address.comments = {staffComment(store.nextCommentId++, firstId + 3, "Petra Schulz",
                                     "kassierer", "Die Anschrift ist geändert.", 10 * kDay)};

    store.tickets << card << fees << statutes << address;
}

bool ticketAllowedFile(const QString &filename)
{
    static const QStringList allowed = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("pdf"), QStringLiteral("txt"),
                                        QStringLiteral("zip")};
    return allowed.contains(QFileInfo(filename).suffix().toLower());
}

// The value of a parameter in a header value ("name", "filename", "boundary"), quotes removed.
QByteArray ticketParameter(const QByteArray &value, const QByteArray &parameter)
{
    for (QByteArray part : value.split(';')) {
        part = part.trimmed();
        if (!part.startsWith(parameter + '='))
            continue;
        QByteArray found = part.mid(parameter.size() + 1);
        if (found.size() >= 2 && found.startsWith('"') && found.endsWith('"'))
            found = found.mid(1, found.size() - 2);
        return found;
    }
    return {};
}

} // namespace

DemoTickets::UploadedFile DemoTickets::readUpload(const RecordedRequest &request)
{
    UploadedFile upload;
    const QByteArray boundary =
        ticketParameter(request.header("Content-Type"), QByteArrayLiteral("boundary"));
    if (boundary.isEmpty())
        return upload;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = request.body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype headStart = at + delimiter.size() + 2; // past "\r\n"
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, headStart);
        if (next < 0)
            break;
        const qsizetype headEnd = request.body.indexOf("\r\n\r\n", headStart);
        if (headEnd < 0 || headEnd > next)
            break;
        const QByteArray head = request.body.mid(headStart, headEnd - headStart);
        const QByteArray content = request.body.mid(headEnd + 4, next - headEnd - 4);
        QByteArray disposition;
        for (const QByteArray &line : head.split('\n')) {
            if (line.trimmed().toLower().startsWith("content-disposition:"))
                disposition = line.trimmed().mid(int(qstrlen("content-disposition:")));
        }
        const QByteArray name = ticketParameter(disposition, "name");
        if (name == "ticket_id") {
            upload.ticketId = QString::fromUtf8(content);
        } else if (name == "file") {
            upload.filename = QString::fromUtf8(ticketParameter(disposition, "filename"));
            upload.bytes = content;
        }
        at = next + 2;
    }
    return upload;
}

void DemoTickets::install(FakeBackend &backend)
{
    auto store = std::make_shared<DemoTicketStore>();
    qint64 firstId = 101;
    for (const DemoMembers::Member &member : DemoMembers::all()) {
        addDemoTickets(*store, member, firstId);
        firstId += 100;
    }

    backend.setHandler(
        "POST", QStringLiteral("/api/tickets/list.php"), [store](const RecordedRequest &request) {
            const TicketJson body = ticketBody(request);
            const DemoMembers::Member *member = ticketCaller(request);
            if (!ticketOwnRequest(member, body))
                return ticketRefusal("Nicht autorisiert", 401);
            TicketJson tickets = TicketJson::array();
            for (const DemoTicket &ticket : std::as_const(store->tickets)) {
                if (ticket.owner == member->mitgliedernummer)
                    tickets.push_back(ticket.record);
            }
            const auto total = tickets.size();
            return ticketAnswer(
                {{"success", true}, {"tickets", std::move(tickets)}, {"total", total}});
        });

    backend.setHandler("POST", QStringLiteral("/api/tickets/comments/list.php"),
                       [store](const RecordedRequest &request) {
                           const TicketJson body = ticketBody(request);
                           const DemoMembers::Member *member = ticketCaller(request);
                           if (!ticketOwnRequest(member, body))
                               return ticketRefusal("Nicht autorisiert", 401);
                           const qint64 id =
                               body.value("ticket_id", TicketJson(0)).is_number_integer()
                                   ? body["ticket_id"].get<qint64>()
                                   : 0;
                           const DemoTicket *ticket = store->find(member->mitgliedernummer, id);
                           if (!ticket)
                               return ticketRefusal("Ticket nicht gefunden", 404);
                           TicketJson comments = TicketJson::array();
                           for (const TicketJson &comment : ticket->comments)
                               comments.push_back(comment);
                           TicketJson attachments = TicketJson::array();
                           for (const TicketJson &attachment : ticket->attachments)
                               attachments.push_back(attachment);
                           return ticketAnswer({{"success", true},
                                                {"comments", std::move(comments)},
                                                {"attachments", std::move(attachments)},
                                                {"ticket_translation", ticket->translation},
                                                {"user_language", "de"}});
                       });

    backend.setHandler(
        "POST", QStringLiteral("/api/tickets/comments/add.php"),
        [store](const RecordedRequest &request) {
            const TicketJson body = ticketBody(request);
            const DemoMembers::Member *member = ticketCaller(request);
            if (!ticketOwnRequest(member, body))
                return ticketRefusal("Nicht autorisiert", 401);
            const qint64 id = body.value("ticket_id", TicketJson(0)).is_number_integer()
                                  ? body["ticket_id"].get<qint64>()
                                  : 0;
            DemoTicket *ticket = store->find(member->mitgliedernummer, id);
            if (!ticket)
                return ticketRefusal("Ticket nicht gefunden", 404);
            const QString text = ticketText(body, "comment").trimmed();
            if (text.isEmpty())
                return ticketRefusal("Kommentar fehlt", 400);
            const TicketJson comment = {{"id", store->nextCommentId++},
                                        {"ticket_id", id},
                                        {"user_nummer", member->mitgliedernummer.toStdString()},
                                        {"user_name", member->name.toStdString()},
                                        {"user_role", "mitglied"},
                                        {"comment", text.toStdString()},
                                        {"created_at", demoStamp(0)},
                                        {"is_translated", false}};
            ticket->comments.append(comment);
            ticket->record["updated_at"] = demoStamp(0);
            return ticketAnswer({{"success", true}, {"comment", comment}}, 201);
        });

    backend.setHandler(
        "POST", QStringLiteral("/api/tickets/upload.php"), [store](const RecordedRequest &request) {
            const DemoMembers::Member *member = ticketCaller(request);
            if (!member)
                return ticketRefusal("Nicht autorisiert", 401);
            const UploadedFile upload = readUpload(request);
            bool numeric = false;
            const qint64 id = upload.ticketId.toLongLong(&numeric);
            DemoTicket *ticket = numeric ? store->find(member->mitgliedernummer, id) : nullptr;
            if (!ticket)
                return ticketRefusal("Ticket nicht gefunden", 404);
            if (upload.filename.isEmpty() || !ticketAllowedFile(upload.filename))
                return ticketRefusal("Dateityp nicht erlaubt", 400);
            const qint64 attachmentId = store->nextAttachmentId++;
            const TicketJson attachment = {
                {"id", attachmentId},
                {"ticket_id", id},
                {"original_filename", upload.filename.toStdString()},
                {"stored_filename", QStringLiteral("%1.%2")
                                        .arg(attachmentId)
                                        .arg(QFileInfo(upload.filename).suffix().toLower())
                                        .toStdString()},
                {"filesize", upload.bytes.size()},
                {"uploaded_at", demoStamp(0)}};
            ticket->attachments.append(attachment);
            store->files.append({attachmentId, upload.filename, upload.bytes});
            return ticketAnswer({{"success", true}, {"attachment", attachment}}, 201);
        });

    // What the browser fetches; the address carries only the attachment's id.
    backend.setHandler(
        "GET", QStringLiteral("/api/tickets/download.php"),
        [store](const RecordedRequest &request) {
            const qint64 id =
                request.query.queryItemValue(QStringLiteral("attachment_id")).toLongLong();
            for (const DemoAttachmentBytes &file : std::as_const(store->files)) {
                if (file.id != id)
                    continue;
                FakeResponse response;
                response.body = file.bytes;
                response.contentType = "application/octet-stream";
                response.headers = {{"Content-Disposition",
                                     "attachment; filename=\"" + file.filename.toUtf8() + '"'}};
                return response;
            }
            return ticketRefusal("Datei nicht gefunden", 404);
        });
}
