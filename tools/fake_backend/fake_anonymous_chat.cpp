/*
 * Plays the server side of an anonymous support chat by registering three POST handlers on a
 * FakeBackend. Each request goes through route, which checks the body and then reads or extends
 * one in-memory list of messages. Visitor messages from requests and staff messages from the test
 * both pass through append, so they share one rising id sequence, and polling by last id relies on
 * that. The handlers point back to this object, so they are removed when it is destroyed.
 */
#include "fake_anonymous_chat.h"

#include "fake_backend.h"

#include <QDateTime>

namespace {

using Json = nlohmann::ordered_json;

FakeResponse anonymousAnswer(const Json &body, int status = 200)
{
    return FakeResponse::json(QByteArray::fromStdString(body.dump()), status);
}

} // namespace

FakeAnonymousChat::FakeAnonymousChat(FakeBackend &backend, QObject *parent)
    : QObject(parent)
    , m_backend(&backend)
{
    // The name is captured by value because the handler outlives the loop; all three handlers
    // share route and differ only in that name.
    for (const char *operation : {"init.php", "messages.php", "send.php"}) {
        const QString name = QString::fromLatin1(operation);
        backend.setHandler(
            "POST", QLatin1String(basePath) + name,
            [this, name](const RecordedRequest &request) { return route(name, request); });
    }
}

FakeAnonymousChat::~FakeAnonymousChat()
{
    // The QPointer is null once the backend is gone, and then there are no routes left to clear.
    if (!m_backend)
        return;
    // An empty handler counts as none, so later requests fall back to a standing answer or the
    // 404. Without this the backend would call into a destroyed object.
    for (const char *operation : {"init.php", "messages.php", "send.php"})
        m_backend->setHandler("POST", QLatin1String(basePath) + QLatin1String(operation), {});
}

// Ids start at 1 and are never reused. A visitor's item has a null role, and an empty sender name
// becomes null rather than an empty string.
FakeAnonymousChat::Json FakeAnonymousChat::append(bool admin, const QString &text,
                                                  const QString &senderName, qint64 senderId)
{
    Json item = Json::object();
    item["id"] = m_nextId++;
    item["sender_id"] = senderId;
    item["sender_name"] = senderName.isEmpty() ? Json() : Json(senderName.toStdString());
    item["sender_role"] = admin ? Json("admin") : Json();
    item["is_admin"] = admin;
    item["message"] = text.toStdString();
    item["created_at"] = QDateTime::currentDateTimeUtc()
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                             .toStdString();
    m_items.append(item);
    return item;
}

FakeAnonymousChat::Json FakeAnonymousChat::addStaffMessage(const QString &text,
                                                           const QString &senderName)
{
    return append(true, text, senderName, 5);
}

QString FakeAnonymousChat::newMessageFrame(const Json &item) const
{
    // Works on a copy, so the stored item gains no frame fields. The id appears twice, as "id" and
    // as "message_id".
    Json frame = item;
    frame["type"] = "new_message";
    frame["message_id"] = item.value("id", 0);
    frame["conversation_id"] = conversationId;
    return QString::fromStdString(frame.dump());
}

FakeResponse FakeAnonymousChat::route(const QString &operation, const RecordedRequest &request)
{
    // With exceptions turned off, malformed JSON gives a discarded value that is not an object, so
    // it gets the same 400 as a missing id.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("anonymous_id"))
        return anonymousAnswer(Json{{"success", false}, {"message", "anonymous_id required"}}, 400);
    if (operation == QLatin1String("init.php")) {
        return anonymousAnswer(Json{{"success", true},
                                    {"mitgliedernummer", guestNumber.toStdString()},
                                    {"name", guestName.toStdString()},
                                    {"token", "guest-token"},
                                    {"conversation_id", conversationId}});
    }
    if (operation == QLatin1String("messages.php")) {
        // A missing "last_message_id" counts as 0, which is below the first id and so returns
        // everything. With items 1, 2 and 3 and a last id of 2, only item 3 is sent.
        const qint64 after = body.value("last_message_id", qint64(0));
        Json list = Json::array();
        for (const Json &item : std::as_const(m_items)) {
            if (item.value("id", qint64(0)) > after)
                list.push_back(item);
        }
        return anonymousAnswer(Json{{"success", true}, {"items", list}});
    }
    // What remains is send.php. A missing "message" is stored as an empty text.
    const std::string text = body.value("message", std::string());
    const Json item = append(false, QString::fromStdString(text), QString(), 900);
    return anonymousAnswer(Json{{"success", true}, {"message_id", item["id"]}});
}
