/*
 * Plays the server side of the support chat from memory, with one conversation for each member
 * number. DemoChat::install sets two fixed answers and a handler for each of the other routes, and
 * the handlers share one DemoChatStore. A handler reads the number from the request and gets the
 * history from messagesOf, which creates it on first use. Sending and uploading add to that
 * history, sending also pushes a frame through the backend's chat, and the bytes of an upload are
 * kept for the download route.
 */
#include "demo_chat.h"

#include "demo_members.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

using ChatJson = nlohmann::ordered_json;

struct DemoChatAttachment
{
    // Stays 0 while the form is read; the upload handler gives the real id, counted from 1.
    long long id = 0;
    QString filename;
    QByteArray bytes;
};

// Each member's own support conversation, made on the first request that names the member.
struct DemoChatStore
{
    QHash<QString, ChatJson> histories;
    // One list for all conversations; an attachment is found by its id alone.
    QList<DemoChatAttachment> attachments;
    // Counted across all members, so no two messages share an id, even in different conversations.
    long long nextMessageId = 1;
    long long nextAttachmentId = 1;

    // The reference points into the hash, and adding another member may move its entries, so use
    // it before the next call.
    ChatJson &messagesOf(const QString &mitgliedernummer);
};

std::string demoChatNow()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
}

FakeResponse demoChatAnswer(const ChatJson &answer)
{
    return FakeResponse::json(QByteArray::fromStdString(answer.dump()));
}

ChatJson demoChatBody(const RecordedRequest &request)
{
    // With exceptions switched off, broken JSON gives a discarded value instead of throwing. That
    // and any non-object become an empty object, because value() throws on anything else.
    const ChatJson body = ChatJson::parse(request.body.toStdString(), nullptr, false);
    return body.is_object() ? body : ChatJson::object();
}

// Finds one parameter of a header value and strips its quotes. From form-data; name="files[]";
// filename="a.pdf" it gives a.pdf for filename. A search for name does not stop at filename=,
// since the part must begin with the name and an equals sign. The result is empty if the parameter
// is missing.
QByteArray demoChatParameter(const QByteArray &value, const QByteArray &parameter)
{
    for (QByteArray part : value.split(';')) {
        part = part.trimmed();
        if (!part.startsWith(parameter + '='))
            continue;
        QByteArray found = part.mid(parameter.size() + 1);
        // The size check keeps a lone quote, which both starts and ends with one, from being cut.
        if (found.size() >= 2 && found.startsWith('"') && found.endsWith('"'))
            found = found.mid(1, found.size() - 2);
        return found;
    }
    return {};
}

// The form's fields and files, in order.
void demoChatReadForm(const RecordedRequest &request, QString &message, QString &member,
                      QList<DemoChatAttachment> &files)
{
    const QByteArray boundary =
        demoChatParameter(request.header("Content-Type"), QByteArrayLiteral("boundary"));
    // Without a boundary the parts cannot be told apart, so the caller's values stay as they were.
    if (boundary.isEmpty())
        return;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = request.body.indexOf(delimiter);
    while (at >= 0) {
        // The two extra bytes are the line break after the delimiter. After the closing delimiter
        // they are its two dashes; no further delimiter follows, so the loop ends below.
        const qsizetype headStart = at + delimiter.size() + 2;
        // The line break before a delimiter belongs to the delimiter. Searching for both together
        // keeps it out of the content, so a file is stored byte for byte.
        const qsizetype next = request.body.indexOf("\r\n" + delimiter, headStart);
        const qsizetype headEnd = request.body.indexOf("\r\n\r\n", headStart);
        // Stops at a part that is cut off, or whose blank line after the headers would only be
        // found in a later part.
        if (next < 0 || headEnd < 0 || headEnd > next)
            break;
        const QByteArray head = request.body.mid(headStart, headEnd - headStart);
        // Skips the four bytes of the blank line. With headEnd at 100 and next at 110, the content
        // starts at 104 and is 6 bytes long.
        const QByteArray content = request.body.mid(headEnd + 4, next - headEnd - 4);
        QByteArray disposition;
        for (const QByteArray &line : head.split('\n')) {
            // The header name is compared in lower case, but the value is cut from the original
            // line, so a file name keeps its capitals. trimmed() also drops the carriage return
            // that the split leaves.
            if (line.trimmed().toLower().startsWith("content-disposition:"))
                disposition = line.trimmed().mid(int(qstrlen("content-disposition:")));
        }
        const QByteArray name = demoChatParameter(disposition, "name");
        if (name == "message")
            message = QString::fromUtf8(content);
        else if (name == "mitgliedernummer")
            member = QString::fromUtf8(content);
        else if (name == "files[]")
            files.append(
                {0, QString::fromUtf8(demoChatParameter(disposition, "filename")), content});
        // Steps over the line break onto the delimiter itself, the same position the first search
        // gives.
        at = next + 2;
    }
}

// The name the server gives a member's own messages.
std::string demoChatSenderName(const QString &mitgliedernummer)
{
    const DemoMembers::Member *member = DemoMembers::find(mitgliedernummer);
    return member ? member->name.toStdString() : std::string("Mitglied");
}

ChatJson &DemoChatStore::messagesOf(const QString &mitgliedernummer)
{
    // Upper case makes a number typed in small letters reach the same conversation. A request
    // without a number gets one of its own under the empty key.
    const QString key = mitgliedernummer.toUpper();
    auto it = histories.find(key);
    if (it != histories.end())
        return *it;
    const std::string yesterday =
        QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate).toStdString();
    // A new conversation opens with two messages dated one day back, one from the support and one
    // from the member, so both sides show at once.
    ChatJson history = ChatJson::array();
    history.push_back({{"id", nextMessageId++},
                       {"message", "Willkommen beim Support von KALVORO! Hilfe finden "
                                   "Sie auch unter https://kalvoro.de/hilfe."},
                       {"sender_name", "Eva Maria Brandt"},
                       {"sender_role", "admin"},
                       {"is_own", false},
                       {"created_at", yesterday},
                       {"status", "delivered"}});
    history.push_back({{"id", nextMessageId++},
                       {"message", "Danke, ich melde mich bei Fragen."},
                       {"sender_name", demoChatSenderName(key)},
                       {"sender_role", "mitglied"},
                       {"is_own", true},
                       {"created_at", yesterday},
                       {"status", "read"},
                       {"is_read", true},
                       {"reaction", "love"}});
    // Returns the stored history and not the local one, so that what a caller appends is kept.
    return *histories.insert(key, history);
}

QString demoChatMember(const ChatJson &body)
{
    // A missing number, or one that is not a string, gives an empty QString; get() would throw on
    // the wrong type.
    const auto it = body.find("mitgliedernummer");
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

} // namespace

void DemoChat::install(FakeBackend &backend)
{
    // Each handler that needs the store holds a share in it, so it outlives this function and
    // lasts as long as the handlers do.
    auto store = std::make_shared<DemoChatStore>();

    const QString base = QStringLiteral("/api/chat/");
    backend.setRoute("POST", base + QStringLiteral("start.php"),
                     FakeResponse::json(R"({"success":true,"conversation_id":42})"));
    backend.setRoute("POST", base + QStringLiteral("support_status.php"),
                     FakeResponse::json(R"({"success":true,"any_online":true,)"
                                        R"("online_admins":[{"name":"Eva Maria Brandt"}]})"));
    backend.setHandler(
        "POST", base + QStringLiteral("messages.php"), [store](const RecordedRequest &request) {
            const QString member = demoChatMember(demoChatBody(request));
            return demoChatAnswer({{"success", true}, {"messages", store->messagesOf(member)}});
        });
    FakeBackend *server = &backend;
    backend.setHandler(
        "POST", base + QStringLiteral("send.php"), [store, server](const RecordedRequest &request) {
            const ChatJson body = demoChatBody(request);
            const QString member = demoChatMember(body);
            // Must come before the id is taken. For the very first request the opening messages
            // get 1 and 2 here and the new one 3; the other way round the new message would be 1
            // and stand after 2 and 3.
            ChatJson &messages = store->messagesOf(member);
            const long long id = store->nextMessageId++;
            const std::string now = demoChatNow();
            messages.push_back({{"id", id},
                                {"message", body.value("message", "")},
                                {"sender_name", demoChatSenderName(member)},
                                {"sender_role", "mitglied"},
                                {"is_own", true},
                                {"created_at", now},
                                {"status", "sent"}});
            // The frame names the sender by number, where the stored entry has is_own. It goes out
            // before the answer to the request is returned.
            const ChatJson frame = {{"type", "new_message"},
                                    {"conversation_id", conversationId},
                                    {"message_id", id},
                                    {"sender_mitgliedernummer", body.value("mitgliedernummer", "")},
                                    {"sender_name", demoChatSenderName(member)},
                                    {"sender_role", "mitglied"},
                                    {"message", body.value("message", "")},
                                    {"created_at", now}};
            server->chat().sendToAll(QString::fromStdString(frame.dump()));
            return demoChatAnswer({{"success", true}, {"message_id", id}, {"created_at", now}});
        });
    backend.setHandler(
        "POST", base + QStringLiteral("mark_read.php"), [store](const RecordedRequest &request) {
            const ChatJson body = demoChatBody(request);
            ChatJson marked = ChatJson::array();
            const std::string expires =
                QDateTime::currentDateTime().addSecs(300).toString(Qt::ISODate).toStdString();
            // The answer is built from the ids in the request alone, and all get the same expiry,
            // 300 seconds from now. Without message_ids the list is empty.
            for (const ChatJson &id : body.value("message_ids", ChatJson::array()))
                marked.push_back({{"id", id}, {"expires_at", expires}});
            return demoChatAnswer({{"success", true}, {"messages", marked}});
        });
    backend.setHandler("POST", base + QStringLiteral("react.php"),
                       [store](const RecordedRequest &request) {
                           const ChatJson body = demoChatBody(request);
                           for (ChatJson &message : store->messagesOf(demoChatMember(body))) {
                               // A request without message_id compares against null, which equals
                               // no stored id, so nothing changes and the answer is still a
                               // success.
                               if (message["id"] != body.value("message_id", ChatJson()))
                                   continue;
                               const std::string reaction = body.value("reaction", "");
                               // An empty reaction takes the old one away, and the key goes with
                               // it instead of staying as an empty string.
                               if (reaction.empty())
                                   message.erase("reaction");
                               else
                                   message["reaction"] = reaction;
                           }
                           return demoChatAnswer({{"success", true}});
                       });
    backend.setHandler(
        "POST", base + QStringLiteral("upload.php"), [store](const RecordedRequest &request) {
            QString text;
            QString member;
            QList<DemoChatAttachment> files;
            demoChatReadForm(request, text, member, files);
            if (files.isEmpty())
                return demoChatAnswer({{"success", false}, {"message", "Keine Datei"}});
            ChatJson attachments = ChatJson::array();
            for (DemoChatAttachment &file : files) {
                // The id is set before the append because the list stores a copy.
                file.id = store->nextAttachmentId++;
                store->attachments.append(file);
                attachments.push_back(
                    {{"id", file.id},
                     {"filename", file.filename.toStdString()},
                     {"size", file.bytes.size()},
                     {"extension", QFileInfo(file.filename).suffix().toLower().toStdString()}});
            }
            const long long id = store->nextMessageId++;
            const std::string now = demoChatNow();
            ChatJson data = {{"message_id", id},
                             {"message", text.toStdString()},
                             {"created_at", now},
                             {"attachments", attachments}};
            // The answer and the history hold the same data, but the id is called message_id in
            // the one and id in the other. The entry therefore starts as a copy and has that key
            // replaced.
            ChatJson entry = data;
            entry.erase("message_id");
            entry["id"] = id;
            entry["sender_name"] = demoChatSenderName(member);
            entry["sender_role"] = "mitglied";
            entry["is_own"] = true;
            entry["status"] = "sent";
            store->messagesOf(member).push_back(entry);
            return demoChatAnswer({{"success", true}, {"data", data}});
        });
    backend.setHandler(
        "POST", base + QStringLiteral("download.php"), [store](const RecordedRequest &request) {
            const ChatJson body = demoChatBody(request);
            const ChatJson id = body.value("attachment_id", ChatJson());
            for (const DemoChatAttachment &file : store->attachments) {
                // The type is checked first, since get() throws on a string or null. Such an id
                // matches nothing and ends in the failure answer below. The content goes out as
                // Base64 because a JSON string cannot carry arbitrary bytes.
                if (id.is_number_integer() && id.get<long long>() == file.id) {
                    return demoChatAnswer({{"success", true},
                                           {"content", file.bytes.toBase64().toStdString()},
                                           {"filename", file.filename.toStdString()}});
                }
            }
            return demoChatAnswer({{"success", false}, {"message", "Anhang nicht gefunden"}});
        });
}
