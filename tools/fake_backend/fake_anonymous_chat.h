#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

class FakeBackend;
struct RecordedRequest;
struct FakeResponse;

// The anonymous support chat's double under /api/public/anonymous_chat/, on a FakeBackend. It
// keeps one small conversation: init answers a guest number, a display name, a token and the
// conversation for any id; messages.php answers the items with ids above "last_message_id"
// (all of them for 0); send.php appends the visitor's message and answers its "message_id".
// Staff messages are added by the test. Answers queued on the backend (FakeBackend::enqueue)
// come first, for 500s, missing or mistyped fields, odd items and slow answers.
class FakeAnonymousChat : public QObject
{
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char *basePath = "/api/public/anonymous_chat/";
    static constexpr const char *initPath = "/api/public/anonymous_chat/init.php";
    static constexpr const char *messagesPath = "/api/public/anonymous_chat/messages.php";
    static constexpr const char *sendPath = "/api/public/anonymous_chat/send.php";

    QString guestNumber = QStringLiteral("G20001");
    QString guestName = QStringLiteral("Gast 4711");
    qint64 conversationId = 77;

    explicit FakeAnonymousChat(FakeBackend &backend, QObject *parent = nullptr);
    // Takes its routes off the backend.
    ~FakeAnonymousChat() override;

    // Adds a staff member's message to the conversation; returns it as an item.
    Json addStaffMessage(const QString &text, const QString &senderName = QStringLiteral("Mara"));
    // The conversation's items in order.
    const QList<Json> &items() const { return m_items; }
    // The item as the chat socket's "new_message" frame for the conversation.
    QString newMessageFrame(const Json &item) const;

private:
    FakeResponse route(const QString &operation, const RecordedRequest &request);
    Json append(bool admin, const QString &text, const QString &senderName, qint64 senderId);

    QPointer<FakeBackend> m_backend;
    QList<Json> m_items;
    qint64 m_nextId = 1;
};
