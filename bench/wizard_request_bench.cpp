// Registration requests benchmark: one saveStep through WizardService (the applicant id, the
// JSON body in its key order, the wizard's headers, the pinned client, the acceptance rule)
// over a warm connection, versus a raw QNetworkAccessManager request with the same method,
// headers and body to the same loopback fake backend. The backend runs on a thread of its own,
// as a server would; the two clients take turns in blocks so a busy moment of the machine falls
// on both.
// Usage: wizard_request_bench [REQUESTS]   (requests per client, defaults to 300)
// Prints "request_wizard_call_us" (median per request); exits 1 over the budget of 1.5x.
#include "backend_thread.h"
#include "fake_backend.h"
#include "request_comparison.h"
#include "services/platform/platform_registry.h"
#include "services/platform/secure_key_store.h"
#include "services/wizard/wizard_service.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr double kRequestBudget = 1.5;
const QString kApplicantId = QStringLiteral("0123456789abcdef0123456789abcdef");
const QByteArray kSavePath = "/api/public/wizard/save_step.php";
const QByteArray kSaveAnswer = R"({"success":true})";
// What stage 1e saves: a small object, as the real ones are.
const QByteArray kSaveBody =
    R"({"anonymous_id":"0123456789abcdef0123456789abcdef","step":"1e","data":{"strasse":)"
    R"("Hauptstrasse","hausnummer":"12a","plz":"10115","ort":"Berlin","land":"Deutschland"}})";

// The applicant id is read once from the key store and then held; a store in memory keeps the
// benchmark off the user's session.
class BenchKeyStore : public SecureKeyStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString, KeyStoreOptions) override
    {
        co_return std::optional<QString>(kApplicantId);
    }
    QCoro::Task<> write(QString, QString, KeyStoreOptions) override { co_return; }
    QCoro::Task<> remove(QString, KeyStoreOptions) override { co_return; }
};

QCoro::Task<bool> apiCall()
{
    const nlohmann::ordered_json data{{"strasse", "Hauptstrasse"},
                                      {"hausnummer", "12a"},
                                      {"plz", "10115"},
                                      {"ort", "Berlin"},
                                      {"land", "Deutschland"}};
    co_return co_await WizardService::instance().saveStep(WizardStep::stufe1e, data);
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
        std::fprintf(stderr, "wizard_request_bench: the fake backend did not start\n");
        return 2;
    }
    server.onServer([](FakeBackend &backend) {
        backend.setRoute("POST", QLatin1String(kSavePath), FakeResponse::json(kSaveAnswer));
    });
    server.pointAppAtIt();

    PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<BenchKeyStore>());
    RawPost raw(QUrl(server.baseUrl() + QLatin1String(kSavePath)), kSaveBody, kSaveAnswer,
                server.caPemPath());
    const RequestTimes times = QCoro::waitFor(RequestComparison::measure(apiCall, &raw, requests));

    // Warm means each client kept the one connection it opened during the warm-up.
    const int connections = server.connectionsFrom(2 * RequestComparison::warmUpRequests);
    server.stop();

    return RequestComparison::verdict("wizard_request_bench", "request_wizard_call_us", times,
                                      connections, kRequestBudget);
}
