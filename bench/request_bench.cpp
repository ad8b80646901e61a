// Requests benchmark: one REST call through ApiService (JSON body and answer, the common
// headers, the circuit breaker, the pinned client) over a warm connection, versus a raw
// QNetworkAccessManager request with the same method, headers and body to the same loopback
// fake backend. The backend runs on a thread of its own, as a server would; the two clients
// take turns in blocks so a busy moment of the machine falls on both.
// Usage: request_bench [REQUESTS]   (requests per client, defaults to 300)
// Prints "request_rest_call_us" (median per request); exits 1 over the budget of 1.5x.
#include "backend_thread.h"
#include "fake_backend.h"
#include "request_comparison.h"
#include "services/api/api_service.h"
#include "services/core/platform_identity.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kRequestBudget = 1.5;
const QByteArray kMemberNumber = "100001";

// What the backend answers for a profile: a small JSON object, as the real one is.
const QByteArray kProfileAnswer =
    R"({"success":true,"mitgliedernummer":"100001","vorname":"Erika","nachname":"Musterfrau",)"
    R"("email":"erika@example.org","strasse":"Hauptstr.","hausnummer":"1","plz":"10115",)"
    R"("ort":"Berlin","mitgliedsart":"ordentlich","status":"aktiv","beitrag_bezahlt":true})";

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

} // namespace

int main(int argc, char **argv)
{
    // Nothing here needs a bus; make sure nothing reaches the user's session.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kalvoro-bench");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kalvoro-bench");
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? std::max(RequestComparison::block, std::atoi(argv[1])) : 300;

    BackendThread server;
    if (!server.start()) {
        std::fprintf(stderr, "request_bench: the fake backend did not start\n");
        return 2;
    }
    server.onServer([](FakeBackend &backend) {
        backend.setRoute("POST", QLatin1String(PlatformIdentity::Endpoint::getProfile),
                         FakeResponse::json(kProfileAnswer));
    });
    server.pointAppAtIt();

    RawPost raw(QUrl(server.baseUrl() + QLatin1String(PlatformIdentity::Endpoint::getProfile)),
                QByteArray("{\"mitgliedernummer\":\"") + kMemberNumber + "\"}", kProfileAnswer,
                server.caPemPath());
    const RequestTimes times = QCoro::waitFor(RequestComparison::measure(apiCall, &raw, requests));

    // Warm means each client kept the one connection it opened during the warm-up.
    const int connections = server.connectionsFrom(2 * RequestComparison::warmUpRequests);
    server.stop();

    return RequestComparison::verdict("request_bench", "request_rest_call_us", times, connections,
                                      kRequestBudget);
}
