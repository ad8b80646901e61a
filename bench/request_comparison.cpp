#include "request_comparison.h"

#include "bench_figure.h"
#include "services/core/platform_identity.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>

#include <cstdio>

RawPost::RawPost(QUrl url, QByteArray body, QByteArray expected, const QString &caPemPath)
    : m_url(std::move(url))
    , m_body(std::move(body))
    , m_expected(std::move(expected))
{
    m_ssl = QSslConfiguration::defaultConfiguration();
    m_ssl.setCaCertificates(QSslCertificate::fromPath(caPemPath));
}

QCoro::Task<bool> RawPost::call()
{
    QNetworkRequest request(m_url);
    request.setSslConfiguration(m_ssl);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("User-Agent", PlatformIdentity::userAgent);
    QNetworkReply *reply = m_manager.post(request, m_body);
    co_await reply;
    const QByteArray answer = reply->readAll();
    const bool ok = reply->error() == QNetworkReply::NoError && answer == m_expected;
    reply->deleteLater();
    co_return ok;
}

QCoro::Task<RequestTimes> RequestComparison::measure(std::function<QCoro::Task<bool>()> client,
                                                     RawPost *raw, int requests)
{
    RequestTimes times;
    QElapsedTimer timer;
    for (int i = 0; i < warmUpRequests; ++i) {
        const bool clientOk = co_await client();
        const bool rawOk = co_await raw->call();
        if (!clientOk || !rawOk) {
            times.failure = QStringLiteral("a warm-up request failed");
            co_return times;
        }
    }
    while (int(times.client.size()) < requests) {
        for (int i = 0; i < block; ++i) {
            timer.start();
            const bool ok = co_await client();
            times.client.push_back(double(timer.nsecsElapsed()) / 1000.0);
            if (!ok)
                times.failure = QStringLiteral("a request of the client failed");
        }
        for (int i = 0; i < block; ++i) {
            timer.start();
            const bool ok = co_await raw->call();
            times.raw.push_back(double(timer.nsecsElapsed()) / 1000.0);
            if (!ok)
                times.failure = QStringLiteral("a raw request failed");
        }
    }
    co_return times;
}

int RequestComparison::verdict(const char *program, const char *figure, const RequestTimes &times,
                               int connections, double budget)
{
    if (!times.failure.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(times.failure));
        return 1;
    }
    if (connections != 2) {
        std::fprintf(stderr,
                     "%s: %d connections carried the measured requests, expected one per "
                     "client\n",
                     program, connections);
        return 1;
    }
    return BenchFigure::report(figure, BenchFigure::median(times.client),
                               BenchFigure::median(times.raw), budget)
               ? 0
               : 1;
}
