#include "services/chat/message_emotion.h"
#include "support/scoped_catalogue.h"
#include "widgets/chat/chat_entries.h"
#include "widgets/chat/live_chat_format.h"

#include <gtest/gtest.h>

using Map = nlohmann::ordered_json;

namespace {

Map entryFrom(const char *json)
{
    return Map::parse(json);
}

} // namespace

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
    for (const Case &c : cases)
        EXPECT_EQ(ChatEntries::isShown(entryFrom(c.entry)), c.shown) << c.entry;
}

TEST(LiveChatRules, SenderLabelsAndTicks)
{
    EXPECT_EQ(ChatEntries::senderLabel(entryFrom(R"({"sender_name":"Eva"})")), std::nullopt);
    EXPECT_EQ(ChatEntries::senderLabel(entryFrom(R"({"sender_name":"Eva","sender_role":"admin"})")),
              QStringLiteral("Eva"));
    EXPECT_EQ(ChatEntries::senderLabel(entryFrom(R"({"sender_role":"admin"})")),
              QStringLiteral("Support"));
    EXPECT_EQ(
        ChatEntries::senderLabel(entryFrom(R"({"sender_name":"Max","sender_role":"mitglied"})")),
        std::nullopt);
    EXPECT_EQ(ChatEntries::senderLabel(
                  entryFrom(R"({"sender_name":"Max","sender_role":"admin","is_own":true})")),
              std::nullopt);

    using Tick = ChatEntries::Tick;
    struct Case
    {
        const char *entry;
        Tick tick;
    };
    const Case ticks[] = {
        {R"({"is_read":true,"status":"sent"})", Tick::Read},
        {R"({"status":"read"})", Tick::Read},
        {R"({"status":"delivered"})", Tick::Delivered},
        {R"({"status":"sent"})", Tick::Sent},
        {R"({})", Tick::Sent},
    };
    for (const Case &c : ticks)
        EXPECT_EQ(ChatEntries::tick(entryFrom(c.entry)), c.tick) << c.entry;
}

TEST(LiveChatRules, IdsCompareByWholeNumber)
{
    EXPECT_TRUE(ChatEntries::hasId(entryFrom(R"({"id":"7"})"), 7));
    EXPECT_TRUE(ChatEntries::hasId(entryFrom(R"({"id":7})"), 7));
    EXPECT_FALSE(ChatEntries::hasId(entryFrom(R"({"id":"7a"})"), 7));
    EXPECT_FALSE(ChatEntries::hasId(entryFrom(R"({"id":8.9e50})"), 7));
    EXPECT_FALSE(ChatEntries::hasId(entryFrom(R"({})"), 0));
}

TEST(LiveChatRules, TheExpiryBarFillsOverTheLastStretch)
{
    const QDateTime start(QDate(2025, 3, 1), QTime(10, 0));
    // Read without "read_at", deleted ten minutes from now: empty until five minutes before.
    const Map entry = entryFrom(R"({"status":"read","expires_at":"2025-03-01T10:10:00"})");
    struct Case
    {
        int minutes;
        double progress;
    };
    const Case cases[] = {{0, 0.0}, {5, 0.0}, {7, 0.4}, {10, 1.0}, {12, 1.0}};
    for (const Case &c : cases) {
        const auto progress = ChatEntries::expiryProgress(entry, start.addSecs(c.minutes * 60));
        ASSERT_TRUE(progress) << c.minutes;
        EXPECT_NEAR(*progress, c.progress, 1e-9) << c.minutes;
    }
    const Map half = entryFrom(R"({"status":"read","read_at":"2025-03-01T09:58:00",)"
                               R"("expires_at":"2025-03-01T10:02:00"})");
    EXPECT_NEAR(*ChatEntries::expiryProgress(half, start), 0.5, 1e-9);

    EXPECT_FALSE(ChatEntries::expiryProgress(
        entryFrom(R"({"status":"delivered","expires_at":"2025-03-01T10:10:00"})"), start));
    EXPECT_FALSE(ChatEntries::expiryProgress(entryFrom(R"({"status":"read"})"), start));
    EXPECT_FALSE(
        ChatEntries::expiryProgress(entryFrom(R"({"status":"read","expires_at":"bald"})"), start));
    EXPECT_FALSE(
        ChatEntries::expiryProgress(entryFrom(R"({"status":"read","read_at":"2025-03-01T10:10:00",)"
                                              R"("expires_at":"2025-03-01T10:10:00"})"),
                                    start));
}

TEST(LiveChatRules, TimesShowTheStampsOwnFields)
{
    const QDate today(2025, 3, 10);
    EXPECT_EQ(ChatEntries::formatTime(std::nullopt, today), "");
    EXPECT_EQ(ChatEntries::formatTime(QStringLiteral("gestern"), today), "");
    EXPECT_EQ(ChatEntries::formatTime(QStringLiteral("2025-03-10T07:03:00"), today), "07:03");
    EXPECT_EQ(ChatEntries::formatTime(QStringLiteral("2025-03-05 07:03:00"), today), "5.3. 07:03");
    // A zone is not converted.
    EXPECT_EQ(ChatEntries::formatTime(QStringLiteral("2025-03-10T23:30:00Z"), today), "23:30");
}

TEST(LiveChatRules, LinksAreTheMatchedAddressesOnly)
{
    struct Case
    {
        QString text;
        QStringList links;
    };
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
        for (const auto &span : ChatEntries::links(c.text))
            found << c.text.mid(span.start, span.length);
        EXPECT_EQ(found, c.links) << c.text.toStdString();
    }
}

TEST(LiveChatRules, NamesWithInitials)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Anna Maria Schmidt", "A.M. Schmidt"},
        {"Hans-Peter Müller", "H.P. Müller"},
        {"Anna Maria Luise Schmidt", "A.M. Schmidt"},
        {"Support", "Support"},
        {"eva braun", "E. braun"},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(LiveChatFormat::formatNameWithInitials(QString::fromUtf8(name)),
                  QString::fromUtf8(expected));
}

TEST(LiveChatRules, LastSeenLines)
{
    ScopedCatalogue catalogue;
    const auto *texts = catalogue.texts();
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
    const std::pair<std::optional<qint64>, const char *> sizes[] = {
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1572864, "1.5 MB"},
        {std::nullopt, "0 B"},
    };
    for (const auto &[bytes, expected] : sizes)
        EXPECT_EQ(LiveChatFormat::formatFileSize(bytes), QString::fromUtf8(expected));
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
        QString symbol;
    };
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
    EXPECT_NE(LiveChatFormat::networkLook("wifi", 1, "poor").color,
              LiveChatFormat::networkLook("wifi", 1, "unknown").color);
}

TEST(LiveChatRules, EmotionKeysMatchExactly)
{
    EXPECT_EQ(emotionFromKey(QStringLiteral("love")), MessageEmotion::love);
    EXPECT_EQ(emotionFromKey(QStringLiteral("angry")), MessageEmotion::angry);
    EXPECT_EQ(emotionFromKey(QStringLiteral("Love")), std::nullopt);
    EXPECT_EQ(emotionFromKey(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(emotionFromKey(std::nullopt), std::nullopt);
    QStringList keys;
    for (const MessageEmotion emotion : allMessageEmotions())
        keys << emotionKey(emotion);
    EXPECT_EQ(keys, (QStringList{"love", "laugh", "happy", "thanks", "sad", "angry"}));
}
