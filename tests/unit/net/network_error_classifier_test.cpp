#include "services/net/circuit_breaker_open_exception.h"
#include "services/net/circuit_state.h"
#include "services/net/network_error.h"
#include "services/net/network_error_classifier.h"

#include <QDateTime>
#include <QUrl>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

using Kind = NetworkError::Kind;
using Category = NetworkErrorCategory;

std::exception_ptr classifierNetwork(Kind kind, const char *text)
{
    return std::make_exception_ptr(NetworkError(kind, QString::fromUtf8(text)));
}

std::exception_ptr classifierPlain(const char *text)
{
    return std::make_exception_ptr(std::runtime_error(text));
}

struct ClassifierCase
{
    const char *name;
    std::exception_ptr error;
    bool systemic;
    bool transient;
    Category category;
};

TEST(NetworkErrorClassifier, SortsFailuresByKindFirstThenByWords)
{
    const QUrl url(QStringLiteral("https://api.example.test/api/x.php"));
    const ClassifierCase cases[] = {
        // Kinds decide before any word.
        {"certificate kind", classifierNetwork(Kind::TlsCertificate, "peer refused"), true, false,
         Category::tlsInterception},
        {"handshake kind", classifierNetwork(Kind::TlsHandshake, "peer refused"), true, false,
         Category::tlsInterception},
        {"time-out kind", classifierNetwork(Kind::Timeout, "took too long"), false, true,
         Category::unknown},
        {"socket kind", classifierNetwork(Kind::Socket, "went away"), false, true,
         Category::unknown},
        {"protocol kind", classifierNetwork(Kind::HttpProtocol, "bad answer"), false, true,
         Category::unknown},
        {"format kind", std::make_exception_ptr(NetworkError::format("Unexpected character")),
         false, false, Category::unknown},
        // The text forms the request client produces.
        {"refused",
         std::make_exception_ptr(
             NetworkError::fromSocketError(QAbstractSocket::ConnectionRefusedError, {}, url)),
         false, true, Category::connectionRefused},
        {"failed lookup",
         std::make_exception_ptr(
             NetworkError::fromSocketError(QAbstractSocket::HostNotFoundError, {}, url)),
         true, false, Category::dnsFailure},
        {"connection time-out", std::make_exception_ptr(NetworkError::connectionTimedOut(url)),
         false, true, Category::timeout},
        {"request time-out", std::make_exception_ptr(NetworkError::timedOut(15s, url)), false, true,
         Category::timeout},
        {"chain refused",
         std::make_exception_ptr(NetworkError::fromSslErrors(
             {QSslError(QSslError::UnableToGetLocalIssuerCertificate)}, url)),
         true, false, Category::tlsInterception},
        // Failures that arrive wrapped in another error type, by their words.
        {"verify failed", classifierPlain("OS Error: CERTIFICATE_VERIFY_FAILED"), true, false,
         Category::tlsInterception},
        {"self signed", classifierPlain("self signed certificate in chain"), true, false,
         Category::unknown},
        {"self-signed", classifierPlain("Self-Signed root"), true, false, Category::unknown},
        {"handshake", classifierPlain("Handshake error in client"), true, false,
         Category::tlsInterception},
        {"handshake beats time-out", classifierPlain("handshake timed out"), true, false,
         Category::tlsInterception},
        {"no address", classifierPlain("No address associated with hostname"), true, false,
         Category::dnsFailure},
        {"timeout word", classifierPlain("Read timeout"), false, true, Category::timeout},
        {"timed out", classifierPlain("operation timed out"), false, true, Category::timeout},
        {"connection refused", classifierPlain("Connection refused"), false, true,
         Category::connectionRefused},
        {"connection reset", classifierPlain("Connection reset by peer"), false, true,
         Category::connectionRefused},
        {"connection closed", classifierPlain("Connection closed before full header"), false, true,
         Category::unknown},
        {"unreachable", classifierPlain("Network is unreachable"), false, true,
         Category::connectionRefused},
        {"broken pipe", classifierPlain("Broken pipe"), false, true, Category::unknown},
        // Nothing to go by.
        {"open breaker",
         std::make_exception_ptr(CircuitBreakerOpenException(
             "api.kalvoroev", QDateTime(QDate(2025, 1, 1), QTime(12, 0)))),
         false, false, Category::unknown},
        {"other text", classifierPlain("Bad state: no element"), false, false, Category::unknown},
        {"not an exception", std::make_exception_ptr(42), false, false, Category::unknown},
    };
    for (const ClassifierCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NetworkErrorClassifier::isSystemic(c.error), c.systemic);
        EXPECT_EQ(NetworkErrorClassifier::isTransient(c.error), c.transient);
        EXPECT_EQ(NetworkErrorClassifier::categorize(c.error), c.category);
    }
}

TEST(NetworkErrorClassifier, CategoriesAndStatesReadByName)
{
    EXPECT_EQ(networkErrorCategoryText(Category::timeout), "NetworkErrorCategory.timeout");
    EXPECT_EQ(networkErrorCategoryFromName("tlsInterception"), Category::tlsInterception);
    EXPECT_EQ(networkErrorCategoryFromName("TLSINTERCEPTION"), std::nullopt);
    EXPECT_EQ(circuitStateText(CircuitState::halfOpen), "CircuitState.halfOpen");
}

} // namespace
