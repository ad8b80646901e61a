#include "services/core/request_profiles.h"

#include <gtest/gtest.h>

namespace {

using Header = QPair<QByteArray, QByteArray>;

std::string requestProfileText(const HttpHeaders &headers)
{
    std::string text;
    for (const Header &header : headers)
        text += header.first.toStdString() + ": " + header.second.toStdString() + "\n";
    return text;
}

} // namespace

// The server tells its clients apart by these bytes and their order; each kind of request gets
// exactly its set, with the request's own headers in their place.
TEST(RequestProfilesTest, EachKindSendsItsHeadersInItsOrder)
{
    const HttpHeaders own{{"Authorization", "Bearer t"}, {"X-Device-Key", "k"}};
    struct Case
    {
        const char *kind;
        HeaderProfile profile;
        std::string expected;
    };
    const std::string auth = "Authorization: Bearer t\nX-Device-Key: k\n";
    const std::string json = "Content-Type: application/json\n";
    const Case cases[] = {
        {"json", RequestProfiles::json(), json + "User-Agent: KALVORO-Mitglied/1.0\n" + auth},
        {"plain", RequestProfiles::plain(), "User-Agent: KALVORO-Mitglied/1.0\n" + auth},
        {"androidUpload", RequestProfiles::androidUpload(),
         "User-Agent: KALVORO-Mitglieder-Android/1.0\n" + auth},
        {"androidJson", RequestProfiles::androidJson(),
         json + "User-Agent: KALVORO-Mitglieder-Android/1.0\n" + auth},
        {"ticketsJson", RequestProfiles::ticketsJson(),
         auth + json + "User-Agent: KALVORO-Mitglieder-macos/1.0\n"},
        {"ticketUpload", RequestProfiles::ticketUpload(),
         auth + "User-Agent: KALVORO-Mitglieder-Android/1.0\n"},
        {"updateManifest", RequestProfiles::updateManifest(),
         "User-Agent: KALVORO-Mitglieder/1.0 (macOS)\n" + auth},
        {"diagnostics", RequestProfiles::diagnostics(),
         json + "User-Agent: KALVORO-Mitglieder-macos/1.0\n" + auth},
        {"securityEvents", RequestProfiles::securityEvents(QStringLiteral("2.3.1")),
         json + "User-Agent: KALVORO-Mitglied/2.3.1\n" + auth},
        {"logUpload", RequestProfiles::logUpload(), json + auth},
        {"pushStream", RequestProfiles::pushStream(), "Accept: application/x-ndjson\n" + auth},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(requestProfileText(c.profile.with(own)), c.expected);
    }
    // Without headers of its own a request sends the fixed ones alone.
    EXPECT_EQ(requestProfileText(RequestProfiles::ticketsJson().with()),
              json + "User-Agent: KALVORO-Mitglieder-macos/1.0\n");
}
