/*
 * Pins the rules by which chat JSON becomes what the live chat shows. JSON literals go through
 * entryFrom or a LiveChatAnswers reader, and the tests compare the typed result, or the label,
 * tick, time and expiry progress computed from it. Other tests call the LiveChatFormat helpers and
 * the emotion keys directly, and the last one merges parsed entries into a ChatMessageModel. Dates
 * and moments are passed in as arguments, so results do not hang on the clock, except for a sent
 * message whose answer carries no server time.
 */
#include "services/chat/live_chat_answers.h"
#include "services/chat/live_chat_entry.h"
#include "services/chat/message_emotion.h"
#include "support/scoped_catalogue.h"
#include "widgets/chat/chat_message_model.h"
#include "widgets/chat/live_chat_format.h"

#include <gtest/gtest.h>

using Map = nlohmann::ordered_json;

namespace {

// Parses strictly: a typo in a test's literal throws from Map::parse and fails that test instead
// of yielding a half-filled entry.
LiveChatEntry entryFrom(const char *json)
{
    return LiveChatEntry::fromHistory(Map::parse(json));
}

// A time text as the list shows it for `today`.
QString timeOf(const std::optional<QString> &text, const QDate &today)
{
    // Only createdAt is ever set, so the text depends on the stamp and `today` alone. A nullopt
    // leaves the stamp unset, which is a different case from a stamp whose text cannot be parsed.
    LiveChatEntry entry;
    if (text)
        entry.createdAt = LiveChatStamp::of(*text);
    return entry.timeText(today);
}

} // namespace

// A deletion time hides an entry even if it has text. A null or absent message hides it only once
// it is read. The empty string counts as a message, so a read entry with attachments keeps its
// bubble with "" and loses it with null.
TEST(LiveChatRules, WhichEntriesHaveABubble)
{
    struct Case
    {
        const char *entry;
        bool shown;
    };
    const Case cases[] = {
        {R"({"message":"a"})", true},
        {R"({"message":"a","deleted_at":"2025-03-01T10:00:00"})", false},
        {R"({"message":null,"is_read":true,"attachments":[{"id":1}]})", false},
        {R"({"message":"","is_read":true,"attachments":[{"id":1}]})", true},
        {R"({"is_read":true})", false},
        {R"({"message":null,"is_read":false})", true},
    };
    // The rows share one source line, so the streamed JSON is what tells a failing row from the
    // others.
    for (const Case &c : cases)
        EXPECT_EQ(entryFrom(c.entry).isShown(), c.shown) << c.entry;
}

TEST(LiveChatRules, SenderLabelsAndTicks)
{
    // A label needs the role "admin" and a message that is not one's own. A name without a role
    // gives none.
    EXPECT_EQ(entryFrom(R"({"sender_name":"Eva"})").senderLabel(), std::nullopt);
    EXPECT_EQ(entryFrom(R"({"sender_name":"Eva","sender_role":"admin"})").senderLabel(),
              QStringLiteral("Eva"));
    // An admin without a name still gets a label, the fixed word "Support".
    EXPECT_EQ(entryFrom(R"({"sender_role":"admin"})").senderLabel(), QStringLiteral("Support"));
    EXPECT_EQ(entryFrom(R"({"sender_name":"Max","sender_role":"mitglied"})").senderLabel(),
              std::nullopt);
    EXPECT_EQ(
        entryFrom(R"({"sender_name":"Max","sender_role":"admin","is_own":true})").senderLabel(),
        std::nullopt);

    using Tick = LiveChatEntry::Tick;
    struct Case
    {
        const char *entry;
        Tick tick;
    };
    // is_read outranks the status: the first row says "sent" and still gives Read. A missing
    // status counts as sent.
    const Case ticks[] = {
        {R"({"is_read":true,"status":"sent"})", Tick::Read},
        {R"({"status":"read"})", Tick::Read},
        {R"({"status":"delivered"})", Tick::Delivered},
        {R"({"status":"sent"})", Tick::Sent},
        {R"({})", Tick::Sent},
    };
    for (const Case &c : ticks)
        EXPECT_EQ(entryFrom(c.entry).tick(), c.tick) << c.entry;
}

TEST(LiveChatRules, IdsCompareByWholeNumber)
{
    // The server may send an id as text or as a number, and both must match the same whole number.
    EXPECT_TRUE(entryFrom(R"({"id":"7"})").hasId(7));
    EXPECT_TRUE(entryFrom(R"({"id":7})").hasId(7));
    // The whole text has to be a number; a parser that stops at the first bad character would
    // wrongly find 7 here.
    EXPECT_FALSE(entryFrom(R"({"id":"7a"})").hasId(7));
    // This value lies far beyond 64 bits, where a plain cast to an integer is undefined, so it
    // must be handled before any conversion.
    EXPECT_FALSE(entryFrom(R"({"id":8.9e50})").hasId(7));
    // A missing id is not stored as 0, or every entry without one would answer to id 0.
    EXPECT_FALSE(entryFrom(R"({})").hasId(0));
}

TEST(LiveChatRules, TheExpiryBarFillsOverTheLastStretch)
{
    // Neither this moment nor the stamps name a zone, so both must be read as the same kind of
    // time, or the minutes below would shift with the machine's zone.
    const QDateTime start(QDate(2025, 3, 1), QTime(10, 0));
    // Read without "read_at", deleted ten minutes from now: empty until five minutes before.
    const LiveChatEntry entry =
        entryFrom(R"({"status":"read","expires_at":"2025-03-01T10:10:00"})");
    struct Case
    {
        int minutes;
        double progress;
    };
    // The stretch runs from 10:05 to 10:10. At minute 7, two of its five minutes are gone, so 2 /
    // 5 = 0.4. Before the stretch the value is held at 0, and after the expiry at 1, as minute 12
    // shows.
    const Case cases[] = {{0, 0.0}, {5, 0.0}, {7, 0.4}, {10, 1.0}, {12, 1.0}};
    for (const Case &c : cases) {
        const auto progress = entry.expiryProgress(start.addSecs(c.minutes * 60));
        // An empty result would make the dereference below undefined, so the test stops here
        // instead of going on.
        ASSERT_TRUE(progress) << c.minutes;
        EXPECT_NEAR(*progress, c.progress, 1e-9) << c.minutes;
    }
    // With "read_at" the stretch starts at the reading: 09:58 to 10:02 is four minutes, two of
    // them gone at 10:00, which gives 0.5. A fixed five-minute stretch would give 0.6.
    const LiveChatEntry half = entryFrom(R"({"status":"read","read_at":"2025-03-01T09:58:00",)"
                                         R"("expires_at":"2025-03-01T10:02:00"})");
    EXPECT_NEAR(*half.expiryProgress(start), 0.5, 1e-9);

    // No progress at all is a different answer from 0.0, which is an empty bar. It is given for an
    // entry not yet read, for a missing or unparseable expiry, and for a reading at the very
    // moment of expiry, where the stretch has length zero and the division would have no meaning.
    EXPECT_FALSE(entryFrom(R"({"status":"delivered","expires_at":"2025-03-01T10:10:00"})")
                     .expiryProgress(start));
    EXPECT_FALSE(entryFrom(R"({"status":"read"})").expiryProgress(start));
    EXPECT_FALSE(entryFrom(R"({"status":"read","expires_at":"bald"})").expiryProgress(start));
    EXPECT_FALSE(entryFrom(R"({"status":"read","read_at":"2025-03-01T10:10:00",)"
                           R"("expires_at":"2025-03-01T10:10:00"})")
                     .expiryProgress(start));
}

TEST(LiveChatRules, TimesShowTheStampsOwnFields)
{
    const QDate today(2025, 3, 10);
    EXPECT_EQ(timeOf(std::nullopt, today), "");
    // Text that is no time shows nothing, rather than being passed through to the list.
    EXPECT_EQ(timeOf(QStringLiteral("gestern"), today), "");
    // Today's entries show the clock alone. Other days put day and month in front without leading
    // zeros, while the hour keeps its zero. Both "T" and a space are accepted between date and
    // time.
    EXPECT_EQ(timeOf(QStringLiteral("2025-03-10T07:03:00"), today), "07:03");
    EXPECT_EQ(timeOf(QStringLiteral("2025-03-05 07:03:00"), today), "5.3. 07:03");
    // A zone is not converted.
    EXPECT_EQ(timeOf(QStringLiteral("2025-03-10T23:30:00Z"), today), "23:30");
}

TEST(LiveChatRules, LinksAreTheMatchedAddressesOnly)
{
    struct Case
    {
        QString text;
        QStringList links;
    };
    // The scheme matches in either case, but the address keeps its spelling. A closing bracket or
    // quote ends the address and is not part of it. Other schemes such as ftp, and a scheme with
    // nothing after it, are no links.
    const QList<Case> cases = {
        {QStringLiteral("Siehe (https://x.de) bitte"), {QStringLiteral("https://x.de")}},
        {QStringLiteral("HTTPS://KALVORO.de/a?b=1"), {QStringLiteral("HTTPS://KALVORO.de/a?b=1")}},
        {QStringLiteral("<b>x</b>"), {}},
        {QStringLiteral("a http://a.de] b 'https://b.de' ftp://c.de"),
         {QStringLiteral("http://a.de"), QStringLiteral("https://b.de")}},
        {QStringLiteral("https://"), {}},
    };
    for (const Case &c : cases) {
        QStringList found;
        // A span is a position and length in the QString itself, so cutting it out must give back
        // the address exactly as typed.
        for (const auto &span : LiveChatFormat::links(c.text))
            found << c.text.mid(span.start, span.length);
        EXPECT_EQ(found, c.links) << c.text.toStdString();
    }
}

TEST(LiveChatRules, NamesWithInitials)
{
    // The last word stays whole and the words before it shrink to initials, two at most, so
    // "Luise" is dropped. A hyphen separates forenames like a space does. A single word stays as
    // it is. Initials become capitals, but the surname keeps its own case.
    const std::pair<const char *, const char *> cases[] = {
        {"Anna Maria Schmidt", "A.M. Schmidt"},
        {"Hans-Peter Müller", "H.P. Müller"},
        {"Anna Maria Luise Schmidt", "A.M. Schmidt"},
        {"Support", "Support"},
        {"eva braun", "E. braun"},
    };
    // The literals hold UTF-8 bytes; read as Latin-1, the "ü" would become two characters.
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(LiveChatFormat::formatNameWithInitials(QString::fromUtf8(name)),
                  QString::fromUtf8(expected));
}

TEST(LiveChatRules, LastSeenLines)
{
    // Declared first so that it lives until the end of the test, as the loop below still uses the
    // pointer taken from it.
    ScopedCatalogue catalogue;
    const auto *texts = catalogue.texts();
    // The rows sit on the edges between units, and units are rounded down: 3599 s is 59 whole
    // minutes, 86399 s is 23 whole hours, and 86400 s is the first full day. One minute and one
    // day take the singular. No value at all means offline, not "just now".
    const std::pair<std::optional<qint64>, const char *> cases[] = {
        {std::nullopt, "Support offline"},       {59, "Zuletzt aktiv vor wenigen Sekunden"},
        {60, "Zuletzt aktiv vor 1 Minute"},      {3599, "Zuletzt aktiv vor 59 Minuten"},
        {86399, "Zuletzt aktiv vor 23 Stunden"}, {86400, "Zuletzt aktiv vor 1 Tag"},
    };
    for (const auto &[seconds, expected] : cases)
        EXPECT_EQ(LiveChatFormat::formatLastSeen(texts, seconds), QString::fromUtf8(expected));
}

TEST(LiveChatRules, FileSizesAndChipNames)
{
    // Units step by 1024, and only KB and MB carry a decimal: 1572864 / 1048576 = 1.5. An unknown
    // size is shown like an empty file.
    const std::pair<std::optional<qint64>, const char *> sizes[] = {
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1572864, "1.5 MB"},
        {std::nullopt, "0 B"},
    };
    for (const auto &[bytes, expected] : sizes)
        EXPECT_EQ(LiveChatFormat::formatFileSize(bytes), QString::fromUtf8(expected));
    // The folder is dropped first. What is left has 20 characters and is cut to its first 15 plus
    // three dots, so the extension disappears as well.
    EXPECT_EQ(LiveChatFormat::chipName(QStringLiteral("/tmp/verylongfilename.pdf")),
              "verylongfilenam...");
    EXPECT_EQ(LiveChatFormat::chipName(QStringLiteral("/tmp/kurz.pdf")), "kurz.pdf");
}

TEST(LiveChatRules, TheNetworkStrip)
{
    struct Case
    {
        const char *type;
        int latency;
        const char *quality;
        const char *label;
        const char *latencyText;
        // A QString and not a plain char pointer like the others, because these symbols lie
        // outside Latin-1, which the loop uses to convert the rest.
        QString symbol;
    };
    // The label follows the type, and an unknown type is shown under its own name. A latency of 0
    // is a real reading and is printed, while -1 leaves the text empty. The symbol follows the
    // quality, with "poor" and "offline" sharing one.
    const Case cases[] = {
        {"wifi", 42, "good", "WiFi", "42ms", QStringLiteral("\u2705")},
        {"mobile", 150, "medium", "Mobile", "150ms", QStringLiteral("\u26A0\uFE0F")},
        {"ethernet", 0, "poor", "Ethernet", "0ms", QStringLiteral("\u274C")},
        {"none", -1, "offline", "Offline", "", QStringLiteral("\u274C")},
        {"vpn", -1, "offline", "vpn", "", QStringLiteral("\u274C")},
    };
    for (const Case &c : cases) {
        const auto look = LiveChatFormat::networkLook(QString::fromLatin1(c.type), c.latency,
                                                      QString::fromLatin1(c.quality));
        EXPECT_EQ(look.label, QString::fromLatin1(c.label)) << c.type;
        EXPECT_EQ(look.latency, QString::fromLatin1(c.latencyText)) << c.type;
        EXPECT_EQ(look.symbol, c.symbol) << c.type;
    }
    // The type and latency are equal here, so the colour can differ only through the quality.
    EXPECT_NE(LiveChatFormat::networkLook("wifi", 1, "poor").color,
              LiveChatFormat::networkLook("wifi", 1, "unknown").color);
}

TEST(LiveChatRules, EmotionKeysMatchExactly)
{
    EXPECT_EQ(emotionFromKey(QStringLiteral("love")), MessageEmotion::love);
    EXPECT_EQ(emotionFromKey(QStringLiteral("angry")), MessageEmotion::angry);
    // Keys are case-sensitive; an unknown, empty or missing key gives no emotion instead of a
    // default one.
    EXPECT_EQ(emotionFromKey(QStringLiteral("Love")), std::nullopt);
    EXPECT_EQ(emotionFromKey(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(emotionFromKey(std::nullopt), std::nullopt);
    QStringList keys;
    for (const MessageEmotion emotion : allMessageEmotions())
        keys << emotionKey(emotion);
    // Compares the order too, so moving an emotion in the list fails here even if its key is
    // unchanged.
    EXPECT_EQ(keys, (QStringList{"love", "laugh", "happy", "thanks", "sad", "angry"}));
}

// Every key of a history entry is a field; absent keys stay absent, times as written.
TEST(LiveChatRules, HistoryEntriesKeepEveryKey)
{
    // The literal mixes numbers and numeric texts for ids and sizes on purpose: "7", "12" and
    // "1024" must arrive as integers, just like the plain 3.
    const LiveChatEntry full = entryFrom(
        R"({"id":"7","message":"Hallo","original_message":"Hello","sender_id":3,)"
        R"("sender_name":"Eva","sender_role":"admin","is_own":false,)"
        R"("created_at":"2025-03-01 09:00:00","status":"read","is_read":true,)"
        R"("read_at":"2025-03-01T09:01:00","expires_at":"2025-03-01T09:06:00",)"
        R"("attachments":[{"id":"12","filename":"a.pdf","size":"1024","extension":"PDF"},)"
        R"({"filename":"ohne-id.txt"}],"reaction":"love"})");
    EXPECT_EQ(full.id, 7);
    EXPECT_EQ(full.message, QStringLiteral("Hallo"));
    EXPECT_EQ(full.originalMessage, QStringLiteral("Hello"));
    EXPECT_EQ(full.senderId, 3);
    EXPECT_EQ(full.senderName, QStringLiteral("Eva"));
    EXPECT_EQ(full.senderRole, QStringLiteral("admin"));
    EXPECT_FALSE(full.isOwn);
    // The stamp keeps its source text, including the space between date and time, and is not
    // rewritten to one form.
    EXPECT_EQ(full.createdAt->text, QStringLiteral("2025-03-01 09:00:00"));
    EXPECT_EQ(full.status, QStringLiteral("read"));
    EXPECT_TRUE(full.isRead);
    EXPECT_EQ(full.readAt->text, QStringLiteral("2025-03-01T09:01:00"));
    EXPECT_EQ(full.expiresAt->text, QStringLiteral("2025-03-01T09:06:00"));
    EXPECT_FALSE(full.deletedAt);
    ASSERT_EQ(full.attachments.size(), 2);
    EXPECT_TRUE(full.attachments[0].hasId);
    EXPECT_EQ(full.attachments[0].id, 12);
    EXPECT_EQ(full.attachments[0].size, 1024);
    // The extension is lowered, so "PDF" and "pdf" compare equal later on.
    EXPECT_EQ(full.attachments[0].extension, QStringLiteral("pdf"));
    // An attachment without an id stays in the list and is marked by hasId, so code must ask that
    // flag before using id.
    EXPECT_FALSE(full.attachments[1].hasId);
    EXPECT_EQ(full.reaction, QStringLiteral("love"));

    // JSON null is treated like an absent key, not as an empty text or a zero.
    const LiveChatEntry bare = entryFrom(R"({"message":null,"created_at":null})");
    EXPECT_FALSE(bare.id);
    EXPECT_FALSE(bare.message);
    EXPECT_FALSE(bare.createdAt);
    EXPECT_EQ(bare.timeText(QDate(2025, 3, 1)), QString());
    EXPECT_FALSE(bare.status);
    // The field itself stays empty; the fallback "sent" comes from the accessor alone.
    EXPECT_EQ(bare.statusOr(), QStringLiteral("sent"));
}

// The answers of the chat's REST calls, read once into types.
TEST(LiveChatRules, TheAnswersAreReadIntoTypes)
{
    // The conversation id may be a number or a numeric text. With "x" the answer still counts as a
    // success but carries no id, so success alone does not prove that there is a conversation to
    // use.
    const struct
    {
        const char *answer;
        bool success;
        std::optional<qint64> conversation;
        std::optional<QString> message;
    } starts[] = {
        {R"({"success":true,"conversation_id":42})", true, 42, std::nullopt},
        {R"({"success":true,"conversation_id":"42"})", true, 42, std::nullopt},
        {R"({"success":true,"conversation_id":"x"})", true, std::nullopt, std::nullopt},
        {R"({"success":false,"message":"Gesperrt"})", false, std::nullopt,
         QStringLiteral("Gesperrt")},
        {R"({"success":false})", false, std::nullopt, std::nullopt},
    };
    for (const auto &c : starts) {
        const LiveChatAnswers::Started started = LiveChatAnswers::readStart(Map::parse(c.answer));
        EXPECT_EQ(started.success, c.success) << c.answer;
        EXPECT_EQ(started.conversationId, c.conversation) << c.answer;
        EXPECT_EQ(started.message, c.message) << c.answer;
    }

    // An element that is no object is skipped and its neighbours survive, so one bad element does
    // not cost the whole history.
    const auto history = LiveChatAnswers::readHistory(
        Map::parse(R"({"success":true,"messages":[{"id":1},"kein Objekt",{"id":2}]})"));
    ASSERT_EQ(history.entries.size(), 2);
    EXPECT_EQ(history.entries[1].id, 2);
    EXPECT_TRUE(LiveChatAnswers::readHistory(Map::parse(R"({"success":true})")).entries.isEmpty());
    // The refusal text is taken from "error" here, whereas the start answer above had it under
    // "message".
    EXPECT_EQ(
        LiveChatAnswers::readHistory(Map::parse(R"({"success":false,"error":"weg"})")).message,
        QStringLiteral("weg"));

    // The entry is put together from two sides: id and time come from the answer's data, text and
    // sender name from the arguments. It is always marked as the member's own.
    const auto sent = LiveChatAnswers::readSent(
        Map::parse(R"({"success":true,"data":{"message_id":"9","created_at":"2025-03-01 10:00"}})"),
        QStringLiteral("Hallo"), QStringLiteral("Max"));
    ASSERT_TRUE(sent.entry);
    EXPECT_EQ(sent.entry->id, 9);
    EXPECT_EQ(sent.entry->createdAt->text, QStringLiteral("2025-03-01 10:00"));
    EXPECT_EQ(sent.entry->senderName, QStringLiteral("Max"));
    EXPECT_EQ(sent.entry->senderRole, QStringLiteral("mitglied"));
    EXPECT_TRUE(sent.entry->isOwn);
    // Without the server's time, the local time now.
    const auto plain = LiveChatAnswers::readSent(Map::parse(R"({"success":true})"),
                                                 QStringLiteral("Hallo"), QStringLiteral("Max"));
    // A bare success still yields an entry, only without an id, so a lookup by id cannot find it.
    EXPECT_FALSE(plain.entry->id);
    EXPECT_TRUE(plain.entry->createdAt && plain.entry->createdAt->time);

    const auto marked = LiveChatAnswers::readMarked(Map::parse(
        R"({"success":true,"data":{"messages":[{"id":"7","expires_at":"2025-03-01T10:05:00"},)"
        R"({"id":8,"expires_at":null}]}})"));
    // Keys are whole numbers even though this id came as text. The null expiry adds no key, which
    // is checked with contains() because value() would return a default for a missing key.
    EXPECT_EQ(marked.expiries.value(7), QStringLiteral("2025-03-01T10:05:00"));
    EXPECT_FALSE(marked.expiries.contains(8));

    const auto uploaded = LiveChatAnswers::readUploaded(
        Map::parse(R"({"success":true,"data":{"message_id":55,"attachments":[{"id":1}]}})"),
        QStringLiteral("Max"));
    ASSERT_TRUE(uploaded.entry);
    // The message is set but empty, not absent. By the bubble rule in the first test, that is what
    // keeps an upload visible after it has been read.
    EXPECT_EQ(uploaded.entry->message, QString());
    EXPECT_EQ(uploaded.entry->status, QStringLiteral("sent"));
    EXPECT_EQ(uploaded.entry->attachments.size(), 1);
    EXPECT_EQ(uploaded.announcement, QStringLiteral("[Dateien]"));

    const auto downloaded = LiveChatAnswers::readDownloaded(
        Map::parse(R"({"success":true,"data":{"file_data":"SGFsbG8=","filename":"a.txt"}})"));
    EXPECT_EQ(downloaded.content, QByteArray("Hallo"));
    EXPECT_EQ(downloaded.filename, QStringLiteral("a.txt"));
    // "%" is no Base64 character. Qt's default decoding skips such characters and would return an
    // empty file, so the failure has to be reported by a flag of its own.
    const auto broken = LiveChatAnswers::readDownloaded(
        Map::parse(R"({"success":true,"content":"%%%","filename":"a.txt"})"));
    EXPECT_TRUE(broken.undecodable);

    // Missing fields get fixed words, so a reading with a latency but no quality still counts as
    // offline.
    const auto reading = LiveChatAnswers::readNetwork(Map::parse(R"({"latency_ms":42})"));
    EXPECT_EQ(reading.connectionType, QStringLiteral("unknown"));
    EXPECT_EQ(reading.latency, 42);
    EXPECT_EQ(reading.quality, QStringLiteral("offline"));
}

// A history merged into a filled list appends what the list does not hold, in order.
TEST(LiveChatRules, AHistoryMergesByMessageId)
{
    ChatMessageModel model;
    model.merge({entryFrom(R"({"id":1})"), entryFrom(R"({"message":"ohne id"})")});
    EXPECT_EQ(model.rowCount(), 2);
    // The text "1" matches the number 1 already held and is skipped. 3 stays ahead of 2, since
    // arrival order counts and not the id. The entry without an id was taken into the empty list
    // above, but is not appended again here, where it would make a fifth row.
    model.merge({entryFrom(R"({"id":"1"})"), entryFrom(R"({"id":3})"), entryFrom(R"({"id":2})"),
                 entryFrom(R"({"message":"ohne id"})")});
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.entry(2).id, 3);
    EXPECT_EQ(model.entry(3).id, 2);
}
