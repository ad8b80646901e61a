// Registration requests benchmark: one saveStep through WizardService (the applicant id, the
// JSON body in its key order, the wizard's headers, the pinned client, the acceptance rule)
// over a warm connection, versus a raw QNetworkAccessManager request with the same method,
// headers and body to the same loopback fake backend. The backend runs on a thread of its own,
// as a server would; the two clients take turns in blocks so a busy moment of the machine falls
// on both.
// Usage: wizard_request_bench [REQUESTS]   (requests per client, defaults to 300)
// Prints "request_wizard_call_us" (median per request); exits 1 over the budget of 1.5x.
#include "bench_figure.h"
#include "fake_backend.h"
#include "services/core/platform_identity.h"
#include "services/platform/platform_registry.h"
#include "services/platform/secure_key_store.h"
#include "services/wizard/wizard_service.h"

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
        : m_url(baseUrl + QLatin1String(kSavePath))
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
        QNetworkReply *reply = m_manager.post(request, kSaveBody);
        co_await reply;
        const QByteArray body = reply->readAll();
        const bool ok = reply->error() == QNetworkReply::NoError && body == kSaveAnswer;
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
    const nlohmann::ordered_json data{{"strasse", "Hauptstrasse"},
                                      {"hausnummer", "12a"},
                                      {"plz", "10115"},
                                      {"ort", "Berlin"},
                                      {"land", "Deutschland"}};
    co_return co_await WizardService::instance().saveStep(WizardStep::stufe1e, data);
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
                times.failure = QStringLiteral("a saveStep failed");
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
            backend->setRoute("POST", QLatin1String(kSavePath), FakeResponse::json(kSaveAnswer));
        },
        Qt::BlockingQueuedConnection);
    const auto stopServer = [&] {
        QMetaObject::invokeMethod(
            &serverContext, [&] { backend.reset(); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    };
    if (!started) {
        std::fprintf(stderr, "wizard_request_bench: the fake backend did not start\n");
        stopServer();
        return 2;
    }
    qputenv("KALVORO_API_HOST", backend->hostAndPort().toUtf8());
    qputenv("KALVORO_PINNED_CA", backend->caPemPath().toUtf8());
    qputenv("KALVORO_SYSTEM_CA", backend->caPemPath().toUtf8());

    PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<BenchKeyStore>());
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
        std::fprintf(stderr, "wizard_request_bench: %s\n", qPrintable(times.failure));
        return 1;
    }
    if (connections.size() != 2) {
        std::fprintf(stderr,
                     "wizard_request_bench: %d connections carried the measured requests, "
                     "expected one per client\n",
                     int(connections.size()));
        return 1;
    }
    return BenchFigure::report("request_wizard_call_us", BenchFigure::median(times.api),
                               BenchFigure::median(times.raw), kRequestBudget)
               ? 0
               : 1;
}
