#include "services/chat/chat_frame_decoder.h"
#include "utils/clock.h"

#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace chat_frame_decoder_test {

namespace Frames = ChatServerFrame;

const QDateTime kNow(QDate(2025, 6, 2), QTime(12, 0), Qt::LocalTime);

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString idsText(const QList<qint64> &ids)
{
    QStringList parts;
    for (const qint64 id : ids)
        parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString timeText(const QDateTime &time)
{
    return time == kNow ? QStringLiteral("now") : time.toString(Qt::ISODateWithMs);
}

// One line per decoded frame, naming the kind and every field, so a table row states the whole
// record it expects.
QString describe(const Frames::Frame &frame)
{
    struct Describe
    {
        QString operator()(const Frames::AuthSuccess &) const { return "auth_success"; }
        QString operator()(const Frames::AuthError &f) const { return "auth_error " + f.error; }
        QString operator()(const Frames::NewMessage &f) const
        {
            const ChatMessage &m = f.message;
            return QStringLiteral("new_message id=%1 conversation=%2 sender=%3 name=%4 role=%5 "
                                  "admin=%6 message=%7 created=%8 own=%9 urgent=%10")
                .arg(m.id)
                .arg(m.conversationId)
                .arg(m.senderId)
                .arg(m.senderName, m.senderRole, flagText(m.isAdmin), m.message,
                     timeText(m.createdAt), flagText(m.isOwn), flagText(f.urgent));
        }
        QString operator()(const TypingEvent &e) const
        {
            return "typing " + e.userName + " admin=" + flagText(e.isAdmin);
        }
        QString operator()(const NewDeviceLoginEvent &e) const
        {
            return "new_device_login " + e.deviceName + " / " + e.ipAddress;
        }
        QString operator()(const TicketNotificationEvent &e) const
        {
            return QStringLiteral("ticket_notification %1 %2 / %3")
                .arg(e.ticketId)
                .arg(e.title, e.message);
        }
        QString operator()(const CallOfferEvent &e) const
        {
            return QStringLiteral("call_offer %1 caller=%2 name=%3 sdp=%4 type=%5")
                .arg(e.conversationId)
                .arg(e.callerId, e.callerName, e.sdp, e.sdpType);
        }
        QString operator()(const Frames::CallAnswer &f) const
        {
            return QStringLiteral("call_answer %1 answerer=%2 name=%3 sdp=%4 type=%5")
                .arg(f.event.conversationId)
                .arg(f.answererId, f.event.answererName, f.event.sdp, f.event.sdpType);
        }
        QString operator()(const CallRejectedEvent &e) const
        {
            return QStringLiteral("call_rejected %1 %2").arg(e.conversationId).arg(e.reason);
        }
        QString operator()(const Frames::CallEnded &f) const
        {
            return QStringLiteral("call_ended %1 by=%2 reason=%3")
                .arg(f.event.conversationId)
                .arg(f.endedBy, f.reason.value_or(QStringLiteral("(none)")));
        }
        QString operator()(const IceCandidateEvent &e) const
        {
            return QStringLiteral("ice_candidate %1 %2 mid=%3 index=%4")
                .arg(e.conversationId)
                .arg(e.candidate, e.sdpMid)
                .arg(e.sdpMLineIndex);
        }
        QString operator()(const Frames::CallBusy &f) const
        {
            return QStringLiteral("call_busy %1").arg(f.conversationId);
        }
        QString operator()(const ReadReceiptEvent &e) const
        {
            QStringList expires;
            for (auto it = e.expires.begin(); it != e.expires.end(); ++it)
                expires << it.key() + "=" + it.value().value_or(QStringLiteral("(none)"));
            return QStringLiteral("read_receipt %1 %2 %3 expires={%4}")
                .arg(e.conversationId)
                .arg(idsText(e.messageIds), e.status, expires.join(','));
        }
        QString operator()(const MessageExpiredEvent &e) const
        {
            return QStringLiteral("message_expired %1 %2")
                .arg(e.conversationId)
                .arg(idsText(e.messageIds));
        }
        QString operator()(const ReactionUpdateEvent &e) const
        {
            return QStringLiteral("reaction_update %1 %2 %3")
                .arg(e.conversationId)
                .arg(e.messageId)
                .arg(e.reaction.value_or(QStringLiteral("(none)")));
        }
        QString operator()(const Frames::ServerError &f) const { return "error " + f.error; }
        QString operator()(const Frames::Ignored &f) const { return "ignored " + f.type; }
        QString operator()(const Frames::Unreadable &f) const { return "unreadable: " + f.error; }
    };
    return std::visit(Describe{}, frame);
}

struct DecoderCase
{
    const char *name;
    QByteArray frame;
    QString expected; // the description, or for unreadable frames its start
};

void PrintTo(const DecoderCase &c, std::ostream *out)
{
    *out << c.name;
}

const QString kDefaultsMessage =
    "new_message id=0 conversation=0 sender=0 name= role= admin=false message= created=now "
    "own=false urgent=false";

const DecoderCase kCases[] = {
    // Authentication.
    {"auth_success", R"({"type":"auth_success"})", "auth_success"},
    {"auth_error with text", R"({"type":"auth_error","error":"Token abgelaufen"})",
     "auth_error Token abgelaufen"},
    {"auth_error without text", R"({"type":"auth_error"})", "auth_error Authentication failed"},
    {"auth_error null text", R"({"type":"auth_error","error":null})",
     "auth_error Authentication failed"},
    {"auth_error mistyped", R"({"type":"auth_error","error":401})",
     "unreadable: \"error\" is not a text"},

    // Messages.
    {"new_message complete",
     R"({"type":"new_message","message_id":501,"conversation_id":42,"sender_id":7,)"
     R"("sender_mitgliedernummer":"S0001","sender_name":"Eva Support","sender_role":"support",)"
     R"("is_admin":true,"message":"Hallo","translated_message":"Hello",)"
     R"("created_at":"2025-03-01T09:30:00Z","urgent":false,"attachments":[]})",
     "new_message id=501 conversation=42 sender=7 name=Eva Support role=support admin=true "
     "message=Hello created=2025-03-01T09:30:00.000Z own=false urgent=false"},
    {"new_message without keys", R"({"type":"new_message"})", kDefaultsMessage},
    {"new_message all null",
     R"({"type":"new_message","message_id":null,"conversation_id":null,"sender_id":null,)"
     R"("sender_mitgliedernummer":null,"sender_name":null,"sender_role":null,"is_admin":null,)"
     R"("message":null,"translated_message":null,"created_at":null,"urgent":null})",
     kDefaultsMessage},
    {"new_message empty translation",
     R"({"type":"new_message","message":"Original","translated_message":""})",
     "new_message id=0 conversation=0 sender=0 name= role= admin=false message=Original "
     "created=now own=false urgent=false"},
    {"new_message unreadable date",
     R"({"type":"new_message","message":"x","created_at":"gestern"})",
     "new_message id=0 conversation=0 sender=0 name= role= admin=false message=x "
     "created=now own=false urgent=false"},
    {"new_message conversation as text", R"({"type":"new_message","conversation_id":"42"})",
     "unreadable: \"conversation_id\" is not an integer"},
    {"new_message is_admin as number", R"({"type":"new_message","is_admin":1})",
     "unreadable: \"is_admin\" is not a boolean"},
    {"new_message id as fraction", R"({"type":"new_message","message_id":5.5})",
     "unreadable: \"message_id\" is not an integer"},
    {"new_message date as number", R"({"type":"new_message","created_at":1700000000})",
     "unreadable: \"created_at\" is not a text"},

    {"typing complete",
     R"({"type":"typing","conversation_id":42,"user_name":"Eva","is_admin":true})",
     "typing Eva admin=true"},
    {"typing without keys", R"({"type":"typing"})", "typing  admin=false"},
    {"typing mistyped", R"({"type":"typing","user_name":["Eva"]})",
     "unreadable: \"user_name\" is not a text"},

    // Notices only.
    {"new_device_login complete",
     R"({"type":"new_device_login","device_name":"Laptop","ip_address":"203.0.113.9",)"
     R"("platform":"linux","timestamp":"2025-03-01 10:00:00"})",
     "new_device_login Laptop / 203.0.113.9"},
    {"new_device_login without keys", R"({"type":"new_device_login"})",
     "new_device_login Unbekanntes Gerät / Unbekannt"},
    {"new_device_login null keys", R"({"type":"new_device_login","device_name":null})",
     "new_device_login Unbekanntes Gerät / Unbekannt"},
    {"new_device_login platform as number", R"({"type":"new_device_login","platform":3})",
     "unreadable: \"platform\" is not a text"},
    {"ticket_notification complete",
     R"({"type":"ticket_notification","ticket_id":1234,"title":"Drucker","message":"erledigt",)"
     R"("timestamp":"2025-03-01 10:00:00"})",
     "ticket_notification 1234 Drucker / erledigt"},
    {"ticket_notification without keys", R"({"type":"ticket_notification"})",
     "ticket_notification 0 Ticket Update / "},
    {"ticket_notification id as text", R"({"type":"ticket_notification","ticket_id":"1234"})",
     "unreadable: \"ticket_id\" is not an integer"},

    // Calls.
    {"call_offer complete",
     R"({"type":"call_offer","conversation_id":42,"caller_id":17,"caller_name":"Eva",)"
     R"("sdp":"v=0","sdp_type":"offer"})",
     "call_offer 42 caller=17 name=Eva sdp=v=0 type=offer"},
    {"call_offer without keys", R"({"type":"call_offer"})",
     "call_offer 0 caller= name= sdp= type=offer"},
    {"call_offer null keys", R"({"type":"call_offer","caller_id":null,"sdp_type":null})",
     "call_offer 0 caller= name= sdp= type=offer"},
    {"call_offer sdp as object", R"({"type":"call_offer","sdp":{"v":0}})",
     "unreadable: \"sdp\" is not a text"},
    {"call_answer complete",
     R"({"type":"call_answer","conversation_id":42,"answerer_id":"S7","answerer_name":"Eva",)"
     R"("sdp":"v=0","sdp_type":"answer"})",
     "call_answer 42 answerer=S7 name=Eva sdp=v=0 type=answer"},
    {"call_answer without keys", R"({"type":"call_answer"})",
     "call_answer 0 answerer= name= sdp= type=answer"},
    {"call_answer type as boolean", R"({"type":"call_answer","sdp_type":true})",
     "unreadable: \"sdp_type\" is not a text"},
    {"call_rejected complete",
     R"({"type":"call_rejected","conversation_id":42,"rejected_by":"Eva","reason":"busy"})",
     "call_rejected 42 busy"},
    {"call_rejected without keys", R"({"type":"call_rejected"})", "call_rejected 0 rejected"},
    {"call_rejected by as number", R"({"type":"call_rejected","rejected_by":7})",
     "unreadable: \"rejected_by\" is not a text"},
    {"call_ended complete",
     R"({"type":"call_ended","conversation_id":42,"ended_by":"Eva","reason":"hangup"})",
     "call_ended 42 by=Eva reason=hangup"},
    {"call_ended without keys", R"({"type":"call_ended"})", "call_ended 0 by= reason=(none)"},
    {"call_ended by as number", R"({"type":"call_ended","ended_by":7})",
     "unreadable: \"ended_by\" is not a text"},
    {"ice_candidate complete",
     R"({"type":"ice_candidate","conversation_id":42,"candidate":"candidate:1 1 udp 1 127.0.0.1 5000 typ relay",)"
     R"("sdp_mid":"0","sdp_mline_index":1})",
     "ice_candidate 42 candidate:1 1 udp 1 127.0.0.1 5000 typ relay mid=0 index=1"},
    {"ice_candidate without keys", R"({"type":"ice_candidate"})", "ice_candidate 0  mid= index=0"},
    {"ice_candidate index as text", R"({"type":"ice_candidate","sdp_mline_index":"0"})",
     "unreadable: \"sdp_mline_index\" is not an integer"},
    {"call_busy complete", R"({"type":"call_busy","conversation_id":42})", "call_busy 42"},
    {"call_busy without keys", R"({"type":"call_busy"})", "call_busy 0"},
    {"call_busy null id", R"({"type":"call_busy","conversation_id":null})", "call_busy 0"},
    {"call_busy id as text", R"({"type":"call_busy","conversation_id":"42"})",
     "unreadable: \"conversation_id\" is not an integer"},

    // Receipts, expiry, reactions.
    {"read_receipt complete",
     R"({"type":"read_receipt","expires":{"501":"2025-03-01T10:00:00Z","502":null},)"
     R"("conversation_id":42,"message_ids":[501,502],"status":"read","read_by":"Eva",)"
     R"("timestamp":"2025-03-01 09:59:00"})",
     "read_receipt 42 [501,502] read expires={501=2025-03-01T10:00:00Z,502=(none)}"},
    {"read_receipt without keys", R"({"type":"read_receipt"})",
     "read_receipt 0 [] delivered expires={}"},
    {"read_receipt expires as list", R"({"type":"read_receipt","expires":["501"]})",
     "read_receipt 0 [] delivered expires={}"},
    {"read_receipt id list with text", R"({"type":"read_receipt","message_ids":[501,"502"]})",
     "unreadable: \"message_ids\" is not a list of integers"},
    {"message_expired complete",
     R"({"type":"message_expired","conversation_id":42,"message_ids":[501],)"
     R"("timestamp":"2025-03-01 10:00:00"})",
     "message_expired 42 [501]"},
    {"message_expired without keys", R"({"type":"message_expired"})", "message_expired 0 []"},
    {"message_expired ids as number", R"({"type":"message_expired","message_ids":501})",
     "unreadable: \"message_ids\" is not a list of integers"},
    {"reaction_update complete",
     R"({"type":"reaction_update","reaction":"love","conversation_id":42,"message_id":501})",
     "reaction_update 42 501 love"},
    {"reaction_update empty reaction",
     R"({"type":"reaction_update","reaction":"","conversation_id":42,"message_id":501})",
     "reaction_update 42 501 (none)"},
    {"reaction_update without keys", R"({"type":"reaction_update"})", "reaction_update 0 0 (none)"},
    {"reaction_update numeric reaction", R"({"type":"reaction_update","reaction":5})",
     "reaction_update 0 0 5"},
    {"reaction_update id as text", R"({"type":"reaction_update","message_id":"501"})",
     "unreadable: \"message_id\" is not an integer"},

    // Server errors.
    {"error complete", R"({"type":"error","error":"Not joined"})", "error Not joined"},
    {"error without text", R"({"type":"error"})", "error Unknown error"},
    {"error mistyped", R"({"type":"error","error":{"code":3}})",
     "unreadable: \"error\" is not a text"},

    // Frames without meaning here.
    {"joined", R"({"type":"joined","conversation_id":"kein Zahl"})", "ignored joined"},
    {"user_joined", R"({"type":"user_joined"})", "ignored user_joined"},
    {"user_left", R"({"type":"user_left"})", "ignored user_left"},
    {"user_disconnected", R"({"type":"user_disconnected"})", "ignored user_disconnected"},
    {"pong", R"({"type":"pong"})", "ignored pong"},
    {"system_notification", R"({"type":"system_notification","ticket_id":"x"})",
     "ignored system_notification"},
    {"unknown type", R"({"type":"new_feature","x":1})", "ignored new_feature"},
    {"type in other case", R"({"type":"NEW_MESSAGE"})", "ignored NEW_MESSAGE"},
    {"no type", R"({"message":"x"})", "ignored "},
    {"type as number", R"({"type":5})", "ignored "},

    // Not a frame at all.
    {"not JSON", "hallo", "unreadable: the frame is not JSON"},
    {"truncated JSON", R"({"type":"new_message")", "unreadable: the frame is not JSON"},
    {"empty", "", "unreadable: the frame is not JSON"},
    {"a list", R"([{"type":"auth_success"}])", "unreadable: the frame is not a JSON object"},
    {"a text", R"("auth_success")", "unreadable: the frame is not a JSON object"},
    {"invalid UTF-8", "{\"type\":\"error\",\"error\":\"\xff\"}",
     "unreadable: the frame is not JSON"},
    {"nested too deep",
     "{\"type\":\"reaction_update\",\"reaction\":" + QByteArray(5000, '[') + QByteArray(5000, ']')
         + "}",
     "unreadable: the frame nests deeper than 64 levels"},
};

class ChatFrameDecoderTest : public ::testing::TestWithParam<DecoderCase>
{
protected:
    void SetUp() override { Clock::setFixed(kNow); }
    void TearDown() override { Clock::reset(); }
};

TEST_P(ChatFrameDecoderTest, GivesTheEventWithItsDefaultsOrTheReadingError)
{
    const DecoderCase &c = GetParam();
    const QString described = describe(ChatFrameDecoder::decode(c.frame, QString()));
    if (c.expected.startsWith(QLatin1String("unreadable")))
        EXPECT_TRUE(described.startsWith(c.expected)) << described.toStdString();
    else
        EXPECT_EQ(described.toStdString(), c.expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(EveryFrameKind, ChatFrameDecoderTest, ::testing::ValuesIn(kCases));

// ---- The member's own messages ----------------------------------------------------------

struct OwnCase
{
    const char *name;
    QByteArray frame;
    QString ownNumber;
    bool own;
    QString message;
};

void PrintTo(const OwnCase &c, std::ostream *out)
{
    *out << c.name;
}

const OwnCase kOwnCases[] = {
    {"sender id number against the number as text",
     R"({"type":"new_message","sender_id":17,"message":"Original","translated_message":"Übersetzt"})",
     "17", true, "Original"},
    {"member number",
     R"({"type":"new_message","sender_mitgliedernummer":"A12345","sender_id":3,)"
     R"("message":"Original","translated_message":"Translated"})",
     "A12345", true, "Original"},
    {"member number given as a number",
     R"({"type":"new_message","sender_mitgliedernummer":12345,"message":"m"})", "12345", true, "m"},
    {"another sender shows the translation",
     R"({"type":"new_message","sender_id":3,"sender_mitgliedernummer":"S0001",)"
     R"("message":"Original","translated_message":"Translated"})",
     "A12345", false, "Translated"},
    {"a translation that is a number, as text",
     R"({"type":"new_message","message":"Original","translated_message":42})", "A12345", false,
     "42"},
    {"no number stored: nothing is own",
     R"({"type":"new_message","sender_id":0,"sender_mitgliedernummer":"","message":"m"})", "",
     false, "m"},
    {"absent keys are not the number",
     R"({"type":"new_message","message":"m","translated_message":"t"})", "A12345", false, "t"},
    {"the guest's own number",
     R"({"type":"new_message","sender_mitgliedernummer":"G-77","message":"Hallo",)"
     R"("translated_message":"Hello"})",
     "G-77", true, "Hallo"},
};

class ChatOwnMessageTest : public ::testing::TestWithParam<OwnCase>
{
};

TEST_P(ChatOwnMessageTest, OwnMessagesKeepTheirTextAndOthersShowTheTranslation)
{
    const OwnCase &c = GetParam();
    const Frames::Frame frame = ChatFrameDecoder::decode(c.frame, c.ownNumber);
    const auto *decoded = std::get_if<Frames::NewMessage>(&frame);
    ASSERT_NE(decoded, nullptr) << describe(frame).toStdString();
    EXPECT_EQ(decoded->message.isOwn, c.own);
    EXPECT_EQ(decoded->message.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(Senders, ChatOwnMessageTest, ::testing::ValuesIn(kOwnCases));

// ---- Urgency -----------------------------------------------------------------------------

struct UrgencyCase
{
    const char *name;
    QByteArray keys;
    bool urgent;
};

void PrintTo(const UrgencyCase &c, std::ostream *out)
{
    *out << c.name;
}

const UrgencyCase kUrgencyCases[] = {
    {"urgent true", R"("urgent":true)", true},
    {"urgent 1", R"("urgent":1)", true},
    {"urgent 1.0", R"("urgent":1.0)", true},
    {"urgent text 1", R"("urgent":"1")", false},
    {"urgent false", R"("urgent":false)", false},
    {"urgent 0", R"("urgent":0)", false},
    {"urgent 2", R"("urgent":2)", false},
    {"second chair", R"("sender_role":"2. Vorsitzer")", true},
    {"chair in capitals", R"("sender_role":"VORSITZER")", true},
    {"treasurer", R"("sender_role":"Schatzmeisterin")", true},
    {"cashier", R"("sender_role":"Kassierer")", true},
    {"founding member", R"("sender_role":"Mitgliedergrunder")", true},
    {"founding member with umlaut", R"("sender_role":"Mitgliedergründer")", false},
    {"support", R"("sender_role":"support")", false},
    {"neither", R"("message":"x")", false},
};

class ChatUrgencyTest : public ::testing::TestWithParam<UrgencyCase>
{
};

TEST_P(ChatUrgencyTest, UrgentByFlagOrBoardRole)
{
    const UrgencyCase &c = GetParam();
    const Frames::Frame frame =
        ChatFrameDecoder::decode(R"({"type":"new_message",)" + c.keys + "}", QString());
    const auto *decoded = std::get_if<Frames::NewMessage>(&frame);
    ASSERT_NE(decoded, nullptr) << describe(frame).toStdString();
    EXPECT_EQ(decoded->urgent, c.urgent);
}

INSTANTIATE_TEST_SUITE_P(Senders, ChatUrgencyTest, ::testing::ValuesIn(kUrgencyCases));

// ---- Dates -------------------------------------------------------------------------------

TEST(ChatMessageDateTest, ReadsTheFormsTheServerWrites)
{
    const QDate day(2025, 3, 1);
    const struct
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2025-03-01T09:30:00Z", QDateTime(day, QTime(9, 30), QTimeZone::utc())},
        {"2025-03-01T09:30:00.123Z", QDateTime(day, QTime(9, 30, 0, 123), QTimeZone::utc())},
        {"2025-03-01T09:30:00.123456+01:00", QDateTime(day, QTime(9, 30, 0, 123), QTimeZone(3600))},
        {"2025-03-01 09:30:00", QDateTime(day, QTime(9, 30), Qt::LocalTime)},
        {"2025-03-01T09:30", QDateTime(day, QTime(9, 30), Qt::LocalTime)},
        {"2025-03-01 09:30:00+0200", QDateTime(day, QTime(9, 30), QTimeZone(7200))},
    };
    for (const auto &c : cases) {
        const QDateTime parsed = ChatMessage::parseCreatedAt(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed, c.expected) << c.text;
        EXPECT_EQ(parsed.offsetFromUtc(), c.expected.offsetFromUtc()) << c.text;
    }
    for (const char *bad : {"", "gestern", "2025-03-01", "2025-13-01T09:30:00", "01.03.2025 09:30",
                            "2025-03-01T09:30:00.", "2025-03-01T09:30:00+25:00",
                            "2025-03-01T09:30:00Zulu", "2025-03-01T25:00:00", "2025-3-1T09:30"})
        EXPECT_FALSE(ChatMessage::parseCreatedAt(QString::fromLatin1(bad)).isValid()) << bad;
}

} // namespace chat_frame_decoder_test
