#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/core/logger_service.h"
#include "services/core/user_friendly_error.h"
#include "services/net/circuit_breaker_open_exception.h"
#include "services/net/http_response.h"
#include "services/net/network_error.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Key = UserFriendlyErrorKey;
using NetKind = NetworkError::Kind;

std::exception_ptr friendlyNetwork(NetKind kind, const char *text)
{
    return std::make_exception_ptr(NetworkError(kind, QString::fromUtf8(text)));
}

std::exception_ptr friendlyPlain(const char *text)
{
    return std::make_exception_ptr(std::runtime_error(text));
}

std::exception_ptr friendlyUndecodableBody()
{
    HttpResponse response;
    response.statusCode = 200;
    response.body = "<html>maintenance</html>";
    try {
        response.decodeJson();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TEST(UserFriendlyError, PicksTheSentenceByKindFirstThenByWords)
{
    const QUrl url(QStringLiteral("https://api.example.test/api/x.php"));
    const struct
    {
        const char *name;
        std::exception_ptr error;
        Key key;
    } cases[] = {
        {"socket kind", friendlyNetwork(NetKind::Socket, "went away"), Key::errorNoInternet},
        // A refused connection is a socket error and stops there, before the word rule.
        {"refused socket",
         std::make_exception_ptr(
             NetworkError::fromSocketError(QAbstractSocket::ConnectionRefusedError, {}, url)),
         Key::errorNoInternet},
        {"failed lookup",
         std::make_exception_ptr(
             NetworkError::fromSocketError(QAbstractSocket::HostNotFoundError, {}, url)),
         Key::errorNoInternet},
        {"time-out kind", friendlyNetwork(NetKind::Timeout, "took too long"), Key::errorTimeout},
        {"protocol kind", friendlyNetwork(NetKind::HttpProtocol, "Connection closed"),
         Key::errorServer},
        {"body not JSON", friendlyUndecodableBody(), Key::errorServer},
        {"certificate kind", friendlyNetwork(NetKind::TlsCertificate, "x"), Key::errorConnection},
        {"handshake kind", friendlyNetwork(NetKind::TlsHandshake, "x"), Key::errorConnection},
        {"socketexception word", friendlyPlain("WebSocketException: SocketException: x"),
         Key::errorNoInternet},
        {"no route", friendlyPlain("No route to host"), Key::errorNoInternet},
        {"unreachable before timeout", friendlyPlain("network is unreachable after timeout"),
         Key::errorNoInternet},
        {"timeout word", friendlyPlain("Receive timeout"), Key::errorTimeout},
        {"timed out", friendlyPlain("operation timed out"), Key::errorTimeout},
        {"connection refused word", friendlyPlain("Connection refused"), Key::errorServer},
        {"connection reset word", friendlyPlain("Connection reset by peer"), Key::errorServer},
        {"certificate word", friendlyPlain("certificate has expired"), Key::errorConnection},
        {"handshake word", friendlyPlain("Handshake failed"), Key::errorConnection},
        {"open breaker",
         std::make_exception_ptr(CircuitBreakerOpenException(
             "api.kalvoroev", QDateTime(QDate(2025, 1, 1), QTime(12, 0)))),
         Key::errorUnexpected},
        {"JSON that is no object", friendlyPlain("the answer is not a JSON object"),
         Key::errorUnexpected},
        {"not an exception", std::make_exception_ptr(42), Key::errorUnexpected},
        {"no error at all", nullptr, Key::errorUnexpected},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(userFriendlyErrorKey(c.error), c.key);
    }
}

TEST(UserFriendlyError, EveryCallLogsTheFailureOnceAndAnswersInTheCataloguesLanguage)
{
    LoggerService::instance().resetForTests();
    const auto english = lookupAppLocalizations(u"en");
    const auto refused = std::make_exception_ptr(NetworkError::fromSocketError(
        QAbstractSocket::ConnectionRefusedError, {}, QUrl("https://api.example.test/a")));

    EXPECT_EQ(getUserFriendlyError(english.get(), refused, QStringLiteral("LOGIN")),
              "No internet connection. Please check your network.");
    EXPECT_EQ(
        getUserFriendlyError(english.get(), friendlyPlain("Bad state"), QStringLiteral("CHAT")),
        "An unexpected error occurred. Please try again later.");
    // Without a catalogue anywhere the German table answers.
    LocalizationScope::instance().clear();
    EXPECT_EQ(getUserFriendlyError(nullptr, friendlyPlain("Read timeout"), QStringLiteral("DOCS")),
              "Server antwortet nicht. Bitte versuchen Sie es später erneut.");

    const QList<LogEntry> &entries = LoggerService::instance().buffer();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].message,
              "SocketException: Connection refused: https://api.example.test/a");
    EXPECT_EQ(entries[0].tag, "LOGIN");
    EXPECT_EQ(entries[1].message, "Bad state");
    EXPECT_EQ(entries[1].tag, "CHAT");
    for (const LogEntry &entry : entries)
        EXPECT_EQ(entry.level, LogLevel::error);
    LoggerService::instance().resetForTests();
}

} // namespace
