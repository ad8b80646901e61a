#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

// The request benchmarks' common half: a client's call timed against a raw
// QNetworkAccessManager POST with the same headers and body to the same loopback backend, over
// warm connections, the two taking turns in blocks so a busy moment of the machine falls on both.

// The baseline: one POST with the app's JSON headers, good when the answer is exactly `expected`.
class RawPost
{
public:
    RawPost(QUrl url, QByteArray body, QByteArray expected, const QString &caPemPath);

    QCoro::Task<bool> call();

private:
    QUrl m_url;
    QByteArray m_body;
    QByteArray m_expected;
    QSslConfiguration m_ssl;
    QNetworkAccessManager m_manager;
};

struct RequestTimes
{
    // Microseconds per request.
    std::vector<double> client;
    std::vector<double> raw;
    // Empty when every request succeeded.
    QString failure;
};

class RequestComparison
{
public:
    static constexpr int warmUpRequests = 20;
    static constexpr int block = 10;

    // `client` must be a plain function (or a lambda without captures) returning whether its
    // request succeeded; `requests` is the number timed per side.
    static QCoro::Task<RequestTimes> measure(std::function<QCoro::Task<bool>()> client,
                                             RawPost *raw, int requests);

    // The benchmark's exit code: 1 when a request failed, when the measured requests did not
    // stay on one warm connection per client, or when the median is over the budget; 0 with
    // the figure printed otherwise. `program` prefixes the error lines.
    static int verdict(const char *program, const char *figure, const RequestTimes &times,
                       int connections, double budget);
};
