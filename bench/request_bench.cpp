// Requests benchmark: one REST call through ApiService (JSON body and answer, the common
// headers, the circuit breaker, the pinned client) over a warm connection, versus a raw
// QNetworkAccessManager request with the same method, headers and body to the same loopback
// fake backend. The backend runs on a thread of its own, as a server would; the two clients
// take turns in blocks so a busy moment of the machine falls on both.
// Usage: request_bench [REQUESTS]   (requests per client, defaults to 300)
// Prints "request_rest_call_us" (median per request); exits 1 over the budget of 1.5x.
#include "bench_figure.h"
#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/core/platform_identity.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr double kRequestBudget = 1.5;
constexpr int kWarmUpRequests = 20;
constexpr int kBlock = 10;
const QByteArray kMemberNumber = "100001";

// What the backend answers for a profile: a small JSON object, as the real one is.
const QByteArray kProfileAnswer =
    R"({"success":true,"mitgliedernummer":"100001","vorname":"Erika","nachname":"Musterfrau",)"
    R"("email":"erika@example.org","strasse":"Hauptstr.","hausnummer":"1","plz":"10115",)"
    R"("ort":"Berlin","mitgliedsart":"ordentlich","status":"aktiv","beitrag_bezahlt":true})";

struct RequestTimes
{
    std::vector<double> api;
    std::vector<double> raw;
    QString failure;
};

class RawClient
{
public:
    RawClient(const QString &baseUrl, const QString &caPath)
        : m_url(baseUrl + QLatin1String(PlatformIdentity::Endpoint::getProfile))
    {
        m_ssl = QSslConfiguration::defaultConfiguration();
        m_ssl.setCaCertificates(QSslCertificate::fromPath(caPath));
    }

    QCoro::Task<bool> call()
    {
        QNetworkRequest request(m_url);
        request.setSslConfiguration(m_ssl);
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("User-Agent", PlatformIdentity::userAgent);
        QNetworkReply *reply =
            m_manager.post(request, QByteArray("{\"mitgliedernummer\":\"") + kMemberNumber + "\"}");
        co_await reply;
        const QByteArray body = reply->readAll();
        const bool ok = reply->error() == QNetworkReply::NoError && body == kProfileAnswer;
        reply->deleteLater();
        co_return ok;
    }

private:
    QUrl m_url;
    QSslConfiguration m_ssl;
    QNetworkAccessManager m_manager;
};

QCoro::Task<bool> apiCall()
{
    try {
        const ApiService::Map answer =
            co_await ApiService::instance().getProfile(QString::fromLatin1(kMemberNumber));
        co_return answer.value("vorname", std::string()) == "Erika";
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<RequestTimes> measure(RawClient &raw, int requests)
{
    RequestTimes times;
    QElapsedTimer timer;
    for (int i = 0; i < kWarmUpRequests; ++i) {
        const bool apiOk = co_await apiCall();
        const bool rawOk = co_await raw.call();
        if (!apiOk || !rawOk) {
            times.failure = QStringLiteral("a warm-up request failed");
            co_return times;
        }
    }
    while (int(times.api.size()) < requests) {
        for (int i = 0; i < kBlock; ++i) {
            timer.start();
            const bool ok = co_await apiCall();
            times.api.push_back(double(timer.nsecsElapsed()) / 1000.0);
            if (!ok)
                times.failure = QStringLiteral("a REST call failed");
        }
        for (int i = 0; i < kBlock; ++i) {
            timer.start();
            const bool ok = co_await raw.call();
            times.raw.push_back(double(timer.nsecsElapsed()) / 1000.0);
            if (!ok)
                times.failure = QStringLiteral("a raw request failed");
        }
    }
    co_return times;
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing here needs a bus; make sure nothing reaches the user's session.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kalvoro-bench");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kalvoro-bench");
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? std::max(kBlock, std::atoi(argv[1])) : 300;

    QThread serverThread;
    serverThread.setObjectName(QStringLiteral("fake backend"));
    serverThread.start();
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    std::unique_ptr<FakeBackend> backend;
    bool started = false;
    QMetaObject::invokeMethod(
        &serverContext,
        [&] {
            backend = std::make_unique<FakeBackend>();
            started = backend->start();
            backend->setRoute("POST", QLatin1String(PlatformIdentity::Endpoint::getProfile),
                              FakeResponse::json(kProfileAnswer));
        },
        Qt::BlockingQueuedConnection);
    const auto stopServer = [&] {
        QMetaObject::invokeMethod(
            &serverContext, [&] { backend.reset(); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    };
    if (!started) {
        std::fprintf(stderr, "request_bench: the fake backend did not start\n");
        stopServer();
        return 2;
    }
    qputenv("KALVORO_API_HOST", backend->hostAndPort().toUtf8());
    qputenv("KALVORO_PINNED_CA", backend->caPemPath().toUtf8());
    qputenv("KALVORO_SYSTEM_CA", backend->caPemPath().toUtf8());

    RawClient raw(backend->baseUrl(), backend->caPemPath());
    const RequestTimes times = QCoro::waitFor(measure(raw, requests));

    // Warm means each client kept the one connection it opened during the warm-up.
    QSet<int> connections;
    QMetaObject::invokeMethod(
        &serverContext,
        [&] {
            const QList<RecordedRequest> all = backend->requests();
            for (qsizetype i = 2 * kWarmUpRequests; i < all.size(); ++i)
                connections.insert(all[i].connection);
        },
        Qt::BlockingQueuedConnection);
    stopServer();

    if (!times.failure.isEmpty()) {
        std::fprintf(stderr, "request_bench: %s\n", qPrintable(times.failure));
        return 1;
    }
    if (connections.size() != 2) {
        std::fprintf(stderr,
                     "request_bench: %d connections carried the measured requests, "
                     "expected one per client\n",
                     int(connections.size()));
        return 1;
    }
    return BenchFigure::report("request_rest_call_us", BenchFigure::median(times.api),
                               BenchFigure::median(times.raw), kRequestBudget)
               ? 0
               : 1;
}
