#include "services/diagnostics/security_event.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

TEST(SecurityEventTest, TimesAreWrittenAndReadAsUtc)
{
    const QDateTime utc(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
    EXPECT_EQ(SecurityEvent::formatTime(utc), QStringLiteral("2026-03-04 05:06:07"));
    // A local time is converted first.
    EXPECT_EQ(SecurityEvent::formatTime(utc.toTimeZone(QTimeZone(3600 * 5))),
              QStringLiteral("2026-03-04 05:06:07"));
    for (const char *text : {"2026-03-04 05:06:07", "2026-03-04T05:06:07"}) {
        SCOPED_TRACE(text);
        const QDateTime read = SecurityEvent::parseUtc(QString::fromLatin1(text));
        EXPECT_EQ(read, utc);
        EXPECT_EQ(read.timeSpec(), Qt::UTC);
    }
    EXPECT_FALSE(SecurityEvent::parseUtc(QStringLiteral("yesterday")).isValid());
}

TEST(SecurityEventTest, TheJsonFormKeepsTheBackendsKeyOrderAndLeavesUnknownValuesOut)
{
    SecurityEvent event;
    event.firstSeen = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), QTimeZone::utc());
    event.lastSeen = event.firstSeen.addSecs(90);
    event.occurrenceCount = 2;
    event.host = QStringLiteral("api.example.org");
    event.errorCategory = NetworkErrorCategory::dnsFailure;
    event.networkType = QStringLiteral("wifi");
    EXPECT_EQ(
        event.toJson().dump(),
        R"({"failed_at":"2026-03-04 05:06:07","first_seen":"2026-03-04 05:06:07",)"
        R"("last_seen":"2026-03-04 05:07:37","occurrence_count":2,"host":"api.example.org",)"
        R"("error_category":"dnsFailure","network_type":"wifi","network_ssid_denied":false})");
    EXPECT_EQ(event.coalescingKey(), QStringLiteral("api.example.org|dnsFailure|"));
}

TEST(SecurityEventTest, StoredEventsAreReadLeniently)
{
    // Written by an older or other client: presented certificate, odd category, no count.
    const json stored = json::parse(
        R"({"failed_at":"x","first_seen":"2026-03-04 05:06:07","last_seen":"2026-03-04 05:09:00",)"
        R"("host":"h","error_category":"sslPinning","presented_subject":"CN=proxy",)"
        R"("presented_issuer":"CN=Corp CA","presented_fingerprint":"AB:CD",)"
        R"("network_ssid":"Cafe","network_ssid_denied":"true"})");
    const SecurityEvent event = SecurityEvent::fromJson(stored);
    EXPECT_EQ(event.errorCategory, NetworkErrorCategory::unknown);
    EXPECT_EQ(event.occurrenceCount, 1);
    EXPECT_FALSE(event.networkSsidDenied); // only a stored true counts
    EXPECT_EQ(event.coalescingKey(), QStringLiteral("h|unknown|AB:CD"));
    EXPECT_EQ(event.toJson().dump(),
              R"({"failed_at":"2026-03-04 05:06:07","first_seen":"2026-03-04 05:06:07",)"
              R"("last_seen":"2026-03-04 05:09:00","occurrence_count":1,"host":"h",)"
              R"("error_category":"unknown","presented_subject":"CN=proxy",)"
              R"("presented_issuer":"CN=Corp CA","presented_fingerprint":"AB:CD",)"
              R"("network_ssid":"Cafe","network_ssid_denied":false})");

    for (const char *broken :
         {R"({"first_seen":"2026-03-04 05:06:07","last_seen":"2026-03-04 05:06:07"})",
          R"({"host":"h","first_seen":"soon","last_seen":"2026-03-04 05:06:07"})"}) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(SecurityEvent::fromJson(json::parse(broken)), std::runtime_error);
    }
}

TEST(SecurityEventTest, TheStoredQueueIsReadUpToTheFirstUnreadableEvent)
{
    const QString good = QStringLiteral(
        R"({"first_seen":"2026-03-04 05:06:07","last_seen":"2026-03-04 05:06:07","host":"%1"})");
    const QString noHost =
        QStringLiteral(R"({"first_seen":"2026-03-04 05:06:07","last_seen":"2026-03-04 05:06:07"})");
    const struct
    {
        QString stored;
        QStringList hosts;
        bool unreadable;
    } cases[] = {
        {QStringLiteral("[%1,%2]").arg(good.arg("a"), good.arg("b")), {"a", "b"}, false},
        {QStringLiteral("[]"), {}, false},
        {QStringLiteral("[1,\"x\",%1]").arg(good.arg("a")), {"a"}, false},
        {QStringLiteral("[%1,%2,%3]").arg(good.arg("a"), noHost, good.arg("c")), {"a"}, true},
        {QStringLiteral("{}"), {}, true},
        {QStringLiteral("kaputt"), {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const SecurityEvent::StoredQueue read = SecurityEvent::readQueue(c.stored);
        QStringList hosts;
        for (const SecurityEvent &event : read.events)
            hosts << event.host;
        EXPECT_EQ(hosts, c.hosts);
        EXPECT_EQ(!read.unreadable.isEmpty(), c.unreadable);
    }
}
