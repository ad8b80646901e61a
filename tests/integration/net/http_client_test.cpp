/*
 * Runs real HTTPS requests from the factory's clients against local servers and checks trust
 * decisions, error kinds, time limits, redirects, pooling, uploads and connections opened ahead. A
 * ScopedTrustEnv has to be in place before a client is created, because the factory chooses the
 * roots at that moment. runTask drives the asynchronous calls to their end and rethrows their
 * failures, while the servers' records of received requests show what really left the client.
 * Exact counts in those records are what reveals a hidden repeat.
 */
#include "fake_backend.h"
#include "services/core/http_client_factory.h"
#include "services/core/user_friendly_error.h"
#include "services/net/multipart_form.h"
#include "services/net/network_error.h"
#include "services/net/network_error_classifier.h"
#include "support/breaking_tls_server.h"
#include "support/manual_timers.h"
#include "support/run_task.h"
#include "support/scoped_trust_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The failure of a request, or nothing when it was answered.
std::optional<NetworkError> httpTestFailure(RequestClient &client, const QUrl &url,
                                            std::optional<std::chrono::milliseconds> limit = {})
{
    // Only a NetworkError becomes a return value. Any other exception leaves this helper and fails
    // the calling test, so an unexpected kind of failure cannot pass for a network error.
    try {
        runTask(client.get(url, {}, limit));
    } catch (const NetworkError &error) {
        return error;
    }
    return std::nullopt;
}

// The classifier and the wording lookup take an exception_ptr, so an error that was kept by value
// is wrapped again here. The copy has the static type NetworkError.
std::exception_ptr httpTestPtr(const NetworkError &error)
{
    return std::make_exception_ptr(error);
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own backend
// and adds the routes it needs to the common ping route.
class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // without a started server.
        ASSERT_TRUE(backend.start());
        // The "*" stands for the method: the same route answers the GETs and also the POSTs and
        // uploads that later tests send to this path.
        backend.setRoute("*", "/api/ping", FakeResponse::json(R"({"success":true})"));
    }

    // The path is appended to the base URL as it is, so it must begin with a slash.
    QUrl url(const char *path) const { return QUrl(backend.baseUrl() + QLatin1String(path)); }

    FakeBackend backend;
};

TEST_F(HttpClientTest, PinnedClientRefusesAChainThatOnlyTheSystemTrusts)
{
    // The first argument names the root used for pinning, the second the one the system trusts.
    // Here the pins hold an unrelated CA, and the server's own CA is known to the system only.
    ScopedTrustEnv trust(backend.unrelatedCaPemPath(), backend.caPemPath());
    auto system = HttpClientFactory::createDefaultHttpClient();
    auto pinned = HttpClientFactory::createPinnedHttpClient();
    ASSERT_TRUE(pinned->isPinned());

    // The system-trust client goes first: a pinned request must not ride on its connection.
    EXPECT_EQ(runTask(system->get(url("/api/ping"))).statusCode, 200);
    // The second attempt shows that the first refusal leaves nothing behind, such as a connection,
    // that would let a later request through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto failure = httpTestFailure(*pinned, url("/api/ping"));
        ASSERT_TRUE(failure.has_value()) << "the pinned client accepted an unpinned root";
        EXPECT_EQ(failure->kind(), NetworkError::Kind::TlsCertificate);
        EXPECT_TRUE(failure->text().toLower().contains("certificate_verify_failed"));
        EXPECT_TRUE(failure->text().endsWith(": " + backend.baseUrl() + "/api/ping"));
        EXPECT_EQ(NetworkErrorClassifier::categorize(httpTestPtr(*failure)),
                  NetworkErrorCategory::tlsInterception);
        EXPECT_EQ(userFriendlyErrorKey(httpTestPtr(*failure)),
                  UserFriendlyErrorKey::errorConnection);
    }
    // The one recorded request is the system client's. Both pinned attempts ended at the
    // certificate check, before any HTTP request reached the server.
    EXPECT_EQ(backend.requestsTo("/api/ping").size(), 1);
}

TEST_F(HttpClientTest, PinnedClientAcceptsItsOwnRootAndTheDefaultClientDoesNot)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto pinned = HttpClientFactory::createPinnedHttpClient();
    // These are the factory's defaults when no time-outs are passed. The idle connection test
    // below depends on the 15 s.
    EXPECT_EQ(pinned->timeouts().connectionTimeout, 15s);
    EXPECT_EQ(pinned->timeouts().idleTimeout, 15s);
    EXPECT_EQ(runTask(pinned->get(url("/api/ping"))).statusCode, 200);

    // Only the pins name the server's CA in this test. The default client does not use them and
    // therefore ends in a certificate error at the same address.
    auto system = HttpClientFactory::createDefaultHttpClient();
    const auto failure = httpTestFailure(*system, url("/api/ping"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), NetworkError::Kind::TlsCertificate);
}

// A pin file that cannot be read does not make the factory fail. It prints the reason, keeps the
// requested time-outs and returns a client on the system roots, which callers can tell apart by
// isPinned().
TEST_F(HttpClientTest, UnreadablePinsFallBackToSystemTrustForThatOneClient)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.pem"));
    std::unique_ptr<HttpClient> fallback;
    {
        // The inner block ends this trust environment before the next one is set up, so the two
        // overrides never overlap.
        ScopedTrustEnv trust(missing, backend.caPemPath());
        // The capture has to begin before the factory call, because the lines are printed while
        // the client is being created.
        testing::internal::CaptureStdout();
        fallback = HttpClientFactory::createPinnedHttpClient(
            {.connectionTimeout = 10s, .idleTimeout = 10s});
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find("[SSL] SecurityContext init FAILED: "), std::string::npos);
        EXPECT_NE(console.find("[SSL] Falling back to system-trust HttpClient — pinning is "
                               "disabled for this session. Likely cause: bad cert in the "
                               "sandbox's /etc/ssl/certs bundle (freedesktop 24.08 runtime)."),
                  std::string::npos);
        EXPECT_FALSE(fallback->isPinned());
        EXPECT_EQ(fallback->timeouts().connectionTimeout, 10s);
        EXPECT_EQ(fallback->timeouts().idleTimeout, 10s);
        EXPECT_EQ(runTask(fallback->get(url("/api/ping"))).statusCode, 200);
    }
    // The next client tries the pins again.
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    testing::internal::CaptureStdout();
    auto pinned = HttpClientFactory::createPinnedHttpClient();
    // The comparison is exact, so a leftover failure or fallback line from the first client's
    // set-up would also be noticed.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[SSL] Certificate pinning ENABLED (ISRG Root X1 + X2 backup)\n");
    EXPECT_TRUE(pinned->isPinned());
}

TEST_F(HttpClientTest, FailuresCarryTheirKindAndTheUsualWording)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    // The 500 ms cover connecting only. They end the case with the silent server, whereas the slow
    // route, which answers after 3000 ms, is cut off by its own limit of 300 ms.
    auto client = HttpClientFactory::createPinnedHttpClient({.connectionTimeout = 500ms});

    // A port nobody listens on.
    QTcpServer closed;
    // Listening first lets the system pick a free port. Closing the socket then leaves a port
    // number at which a connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    // A server that accepts and never speaks TLS.
    QTcpServer silent;
    // The system completes TCP connections for a listening socket by itself, so the client gets as
    // far as the TLS handshake and waits there until its connection limit ends the attempt.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));

    backend.setRoute("GET", "/api/slow", [] {
        FakeResponse slow = FakeResponse::json("{}");
        slow.delayMs = 3000;
        return slow;
    }());
    backend.setRoute("GET", "/api/drop", [] {
        FakeResponse drop;
        drop.drop = true;
        return drop;
    }());
    // The target is the same path again, so every follow-up request receives another 302 until the
    // client's redirect limit ends the chain.
    backend.setHandler("GET", "/api/loop", [](const RecordedRequest &) {
        FakeResponse redirect = FakeResponse::json("{}", 302);
        redirect.headers = {{"Location", "/api/loop"}};
        return redirect;
    });

    // Each row holds a request with an optional limit of its own and the four results expected
    // from it. The words are written in lower case because the error text is lowered before the
    // search.
    const struct
    {
        const char *name;
        QUrl url;
        std::optional<std::chrono::milliseconds> limit;
        NetworkError::Kind kind;
        const char *words;
        NetworkErrorCategory category;
        // The key does not follow from the category alone. Both timed-out rows have the category
        // timeout, but the one of kind Socket gives errorNoInternet and the one of kind Timeout
        // gives errorTimeout.
        UserFriendlyErrorKey key;
    } cases[] = {
        {"refused",
         QUrl(QStringLiteral("https://127.0.0.1:%1/api/ping").arg(closedPort)),
         {},
         NetworkError::Kind::Socket,
         "connection refused",
         NetworkErrorCategory::connectionRefused,
         UserFriendlyErrorKey::errorNoInternet},
        {"no connection within the connection time-out",
         QUrl(QStringLiteral("https://127.0.0.1:%1/api/ping").arg(silent.serverPort())),
         {},
         NetworkError::Kind::Socket,
         "connection timed out",
         NetworkErrorCategory::timeout,
         UserFriendlyErrorKey::errorNoInternet},
        {"caller's limit", url("/api/slow"), 300ms, NetworkError::Kind::Timeout, "timed out",
         NetworkErrorCategory::timeout, UserFriendlyErrorKey::errorTimeout},
        {"dropped",
         url("/api/drop"),
         {},
         NetworkError::Kind::HttpProtocol,
         "connection closed",
         NetworkErrorCategory::unknown,
         UserFriendlyErrorKey::errorServer},
        {"redirect loop",
         url("/api/loop"),
         {},
         NetworkError::Kind::HttpProtocol,
         "redirect limit exceeded",
         NetworkErrorCategory::unknown,
         UserFriendlyErrorKey::errorServer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = httpTestFailure(*client, c.url, c.limit);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), c.kind);
        EXPECT_TRUE(failure->text().toLower().contains(QLatin1String(c.words))) << failure->what();
        EXPECT_TRUE(failure->text().contains(": https://127.0.0.1:")) << failure->what();
        // All five failures count as transient, including the dropped connection and the redirect
        // loop, whose category is unknown.
        EXPECT_TRUE(NetworkErrorClassifier::isTransient(httpTestPtr(*failure)));
        EXPECT_EQ(NetworkErrorClassifier::categorize(httpTestPtr(*failure)), c.category);
        EXPECT_EQ(userFriendlyErrorKey(httpTestPtr(*failure)), c.key);
    }
}

// A status such as 401 or 500 reaches the caller as a normal response with its body. Exceptions
// are kept for exchanges that did not complete, so callers have to look at statusCode themselves.
TEST_F(HttpClientTest, AnswersComeBackWhateverTheirStatus)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto client = HttpClientFactory::createPinnedHttpClient();
    backend.setRoute("GET", "/api/broken", FakeResponse::json(R"({"success":false})", 500));
    backend.setRoute("GET", "/api/denied", FakeResponse::json(R"({"success":false})", 401));

    const HttpResponse broken = runTask(client->get(url("/api/broken")));
    EXPECT_EQ(broken.statusCode, 500);
    EXPECT_EQ(broken.decodeJson()["success"], false);
    EXPECT_EQ(runTask(client->get(url("/api/denied"))).statusCode, 401);

    // A HEAD answer announces a body length but carries no body; it still completes.
    backend.setRoute("HEAD", "/api/probe", FakeResponse::json(R"({"success":true})", 500));
    HttpRequest head;
    head.method = "HEAD";
    head.url = url("/api/probe");
    // If the client waited for the announced bytes, this limit would turn the wait into an error
    // instead of letting the test hang.
    head.timeout = 5s;
    auto probed = runTask(client->send(head));
    EXPECT_EQ(probed->statusCode(), 500);
    EXPECT_TRUE(runTask(probed->readAll()).isEmpty());
}

// Starting at hop1 takes five redirects, from hop1 up to hop5, before hop6 answers, which is just
// within the limit. Starting at hop0 takes six and fails although the chain does have an end.
TEST_F(HttpClientTest, FollowsAtMostFiveRedirects)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto client = HttpClientFactory::createPinnedHttpClient();
    // /api/hop0 -> /api/hop1 -> ... -> /api/hop6, which answers.
    for (int hop = 0; hop < 6; ++hop) {
        FakeResponse redirect = FakeResponse::json("{}", 302);
        redirect.headers = {{"Location", "/api/hop" + QByteArray::number(hop + 1)}};
        backend.setRoute("GET", QStringLiteral("/api/hop%1").arg(hop), redirect);
    }
    backend.setRoute("GET", "/api/hop6", FakeResponse::json(R"({"arrived":true})"));

    const HttpResponse fiveHops = runTask(client->get(url("/api/hop1")));
    EXPECT_EQ(fiveHops.statusCode, 200);
    EXPECT_EQ(fiveHops.text(), R"({"arrived":true})");
    const auto sixHops = httpTestFailure(*client, url("/api/hop0"));
    ASSERT_TRUE(sixHops.has_value());
    EXPECT_EQ(sixHops->kind(), NetworkError::Kind::HttpProtocol);
}

// The answer takes 1200 ms, more than twice the connection limit of 500 ms. If that limit kept
// running after the connection was made, the request would fail instead of returning 200.
TEST_F(HttpClientTest, TheConnectionTimeOutEndsOnceConnected)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto client = HttpClientFactory::createPinnedHttpClient({.connectionTimeout = 500ms});
    FakeResponse slow = FakeResponse::json(R"({"late":true})");
    slow.delayMs = 1200;
    backend.setRoute("GET", "/api/late", slow);
    // A new connection, then one taken from the pool: both wait for the late answer.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(runTask(client->get(url("/api/late"))).statusCode, 200);
}

TEST_F(HttpClientTest, IdleConnectionsStayInThePoolForTheIdleTimeOut)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto brief = HttpClientFactory::createPinnedHttpClient({.idleTimeout = 1s});
    auto kept = HttpClientFactory::createPinnedHttpClient();
    // The order of the requests fixes the indexes used below: entries 0 and 2 of the record belong
    // to brief, entries 1 and 3 to kept.
    for (RequestClient *client :
         {static_cast<RequestClient *>(brief.get()), static_cast<RequestClient *>(kept.get())}) {
        runTask(client->get(url("/api/ping")));
    }
    // The pause lies beyond the 1 s idle limit of brief and far within the 15 s of kept, so the
    // two clients must behave differently afterwards.
    spinFor(1600ms);
    runTask(brief->get(url("/api/ping")));
    runTask(kept->get(url("/api/ping")));

    const auto received = backend.requestsTo("/api/ping");
    ASSERT_EQ(received.size(), 4);
    EXPECT_NE(received[2].connection, received[0].connection); // closed after 1 s idle
    EXPECT_EQ(received[3].connection, received[1].connection); // still pooled within 15 s
}

// The server may already have acted on a POST when the connection breaks, so a silent repeat could
// send a chat message twice. The client has to report the failure and leave the decision to its
// caller.
TEST_F(HttpClientTest, APostWhoseConnectionBreaksIsNotSentAgain)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto client = HttpClientFactory::createPinnedHttpClient();
    FakeResponse drop;
    drop.drop = true;
    backend.setRoute("POST", "/api/chat/send.php", drop);

    // On a new connection and on one from the pool.
    for (int round = 0; round < 2; ++round) {
        backend.clearRequests();
        // The first round broke its connection, so this ping opens a new one and leaves it in the
        // pool. The post that follows can then start on a connection that was already used.
        if (round == 1)
            runTask(client->get(url("/api/ping")));
        try {
            runTask(client->post(url("/api/chat/send.php"), {{"Content-Type", "application/json"}},
                                 QStringLiteral(R"({"message":"Hallo"})")));
            ADD_FAILURE() << "the dropped request succeeded";
        } catch (const NetworkError &error) {
            EXPECT_EQ(error.kind(), NetworkError::Kind::HttpProtocol);
            EXPECT_TRUE(error.text().contains("Connection closed before full header"));
        }
        // The record was cleared at the start of the round, so this counts one round only: a
        // repeat in either of them would give 2.
        EXPECT_EQ(backend.requestsTo("/api/chat/send.php").size(), 1);
    }
}

TEST_F(HttpClientTest, PostSendsTheHeadersInOrderAndTheBodyAsUtf8)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto client = HttpClientFactory::createPinnedHttpClient();
    const QString body = QStringLiteral(R"({"name":"Jürgen Weiß"})");
    runTask(client->post(url("/api/ping"),
                         {{"Content-Type", "application/json"},
                          {"User-Agent", "KALVORO-Mitglied/1.0"},
                          {"X-Device-Key", "device-key"}},
                         body));
    const auto received = backend.requestsTo("/api/ping");
    ASSERT_EQ(received.size(), 1);
    const RecordedRequest &request = received[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, body.toUtf8());
    // The caller passed only application/json. The client adds the charset, in keeping with the
    // UTF-8 encoding of the body.
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    // The length counts bytes and not characters. This body has 22 characters, but ü and ß take
    // two bytes each in UTF-8, which makes 24.
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(body.toUtf8().size()));
    // Headers the client adds by itself, such as Content-Length, are left out, so only the
    // relative order of the caller's three headers is compared.
    QList<QByteArray> ours;
    for (const auto &[name, value] : request.headers) {
        if (name == "Content-Type" || name == "User-Agent" || name == "X-Device-Key")
            ours << name;
    }
    EXPECT_EQ(ours, (QList<QByteArray>{"Content-Type", "User-Agent", "X-Device-Key"}));
}

// The stall limit bounds the time without progress and not the whole transfer. It is checked with
// a download that stops halfway, with an upload that gets no answer, and with a stream that never
// rests long enough to reach it.
TEST_F(HttpClientTest, ATransferWithNothingMovingEndsAtTheStallLimit)
{
    EXPECT_EQ(HttpRequest::stallLimit(), 30s);
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto client = HttpClientFactory::createPinnedHttpClient();
    const QByteArray image(200 * 1024, 'i');
    FakeResponse half = FakeResponse::json(image);
    // The server sends 102400 of the 204800 bytes and then goes quiet, so the client's own limit
    // has to end the download.
    half.stallAfter = image.size() / 2;
    backend.setRoute("GET", "/release/image.dmg", half);
    FakeResponse silent = FakeResponse::json(R"({"success":true})");
    silent.delayMs = 60000;
    backend.setRoute("POST", "/api/upload", silent);
    FakeResponse alive;
    alive.stream = true;
    // A sign of life every 100 ms comes four times within the stall limit of 400 ms that this
    // stream is given below.
    alive.keepAliveMs = 100;
    backend.setRoute("GET", "/api/alive", alive);

    // Half the image, then nothing: the download ends as a time-out, not as a wait for ever.
    HttpRequest download;
    download.url = url("/release/image.dmg");
    download.stallTimeout = 400ms;
    auto streamed = runTask(client->send(download));
    QByteArray received;
    try {
        // The 5 s given to runTask only guard the test against hanging. The 400 ms stall limit has
        // to end the wait long before that.
        while (auto chunk = runTask(streamed->nextChunk(), 5s))
            received += *chunk;
        ADD_FAILURE() << "the stalled download completed";
    } catch (const NetworkError &error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::Timeout);
        EXPECT_TRUE(error.text().contains("timed out")) << error.what();
        EXPECT_EQ(userFriendlyErrorKey(httpTestPtr(error)), UserFriendlyErrorKey::errorTimeout);
    }
    // The half that arrived before the stall is still handed to the reader; the error comes only
    // after those bytes.
    EXPECT_EQ(received, image.left(image.size() / 2));

    // An upload that went out and whose answer never comes.
    HttpRequest upload;
    upload.method = "POST";
    upload.url = url("/api/upload");
    upload.body = QByteArray(64 * 1024, 'u');
    upload.stallTimeout = 400ms;
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        runTask(runTask(client->send(upload), 5s)->readResponse(), 5s);
        ADD_FAILURE() << "the unanswered upload completed";
    } catch (const NetworkError &error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::Timeout);
    }
    // This bound lies well above the 400 ms limit but below the 5 s guard and the server's 60 s
    // delay, so only the stall limit can have ended the upload in time.
    EXPECT_LT(elapsed.elapsed(), 3000);
    // A time-out does not lead to a repeat either: the server saw the upload once.
    EXPECT_EQ(backend.requestsTo("/api/upload").size(), 1);

    // A transfer that keeps moving outlasts the limit many times over.
    HttpRequest stream;
    stream.url = url("/api/alive");
    stream.stallTimeout = 400ms;
    auto open = runTask(client->send(stream));
    elapsed.restart();
    // The loop lasts almost four times the stall limit. Every chunk that arrives has to start the
    // limit anew, otherwise nextChunk() would throw after 400 ms.
    while (elapsed.elapsed() < 1500)
        EXPECT_TRUE(runTask(open->nextChunk(), 5s).has_value());
}

TEST_F(HttpClientTest, StreamedBodiesAndMultipartUploads)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto client = HttpClientFactory::createPinnedHttpClient();
    const QByteArray large(300 * 1024, 'x');
    backend.setRoute("GET", "/api/large", FakeResponse::json(large));

    HttpRequest download;
    download.url = url("/api/large");
    auto streamed = runTask(client->send(download));
    EXPECT_EQ(streamed->contentLength(), large.size());
    QByteArray received;
    // nextChunk() returns an empty optional at the end of the body, which ends the loop. The
    // chunks are joined because the 300 KiB may arrive in pieces of any size.
    while (auto chunk = runTask(streamed->nextChunk()))
        received += *chunk;
    EXPECT_EQ(received, large);

    QTemporaryDir dir;
    // The quotation marks in the name are there to test the escaping: in the part's header each of
    // them must appear as %22, or it would end the quoted file name early.
    const QString notice = dir.filePath(QStringLiteral("Bescheid \"2024\".pdf"));
    QFile file(notice);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 notice");
    file.close();
    MultipartForm form;
    form.addField(QStringLiteral("conversation_id"), QStringLiteral("42"));
    ASSERT_TRUE(form.addFile(QStringLiteral("file"), notice));
    // A file that does not exist is refused with false and leaves no trace in the form: the body
    // expected below has just the field and the one real file.
    EXPECT_FALSE(form.addFile(QStringLiteral("file"), dir.filePath(QStringLiteral("missing"))));
    // The boundary is noted before take() hands the content over, since the expected header and
    // body are built from it.
    const QByteArray boundary = form.boundary();
    HttpRequest upload;
    upload.method = "POST";
    upload.url = url("/api/ping");
    upload.multipart = form.take();
    const HttpResponse answer = runTask(runTask(client->send(upload))->readResponse());
    EXPECT_EQ(answer.statusCode, 200);
    const RecordedRequest sent = backend.requestsTo("/api/ping").value(0);
    EXPECT_EQ(sent.header("Content-Type"), "multipart/form-data; boundary=" + boundary);
    EXPECT_EQ(sent.body,
              "--" + boundary
                  + "\r\nContent-Disposition: form-data; name=\"conversation_id\"\r\n\r\n"
                    "42\r\n--"
                  + boundary
                  + "\r\nContent-Disposition: form-data; name=\"file\"; "
                    "filename=\"Bescheid %222024%22.pdf\"\r\n"
                    "Content-Type: application/octet-stream\r\n\r\n"
                    "%PDF-1.4 notice\r\n--"
                  + boundary + "--\r\n");
}

// The form declares the file's length when it is made; a file that has another length when it
// goes out fails the upload on the caller's side instead of sending a body that does not match.
TEST_F(HttpClientTest, AnUploadWhoseFileChangedLengthFailsWithoutAForm)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    const QByteArray content(2 * 1024 * 1024, 's');
    // Against the 2 MiB declared by the form, the first case leaves 1000 bytes and the second adds
    // the 8 bytes of "appended", so the length is wrong once in each direction.
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"shrunk", content.left(1000)},
        {"grown", content + "appended"},
    };
    for (const auto &[label, changed] : cases) {
        SCOPED_TRACE(label);
        // The checks for no request and later for exactly one are meant per case, so the record of
        // the previous case has to go.
        backend.clearRequests();
        QTemporaryDir dir;
        const QString scan = dir.filePath(QStringLiteral("scan.pdf"));
        QFile file(scan);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        MultipartForm form;
        form.addField(QStringLiteral("ticket_id"), QStringLiteral("42"));
        ASSERT_TRUE(form.addFile(QStringLiteral("file"), scan));
        HttpRequest upload;
        upload.method = "POST";
        upload.url = url("/api/ping");
        upload.multipart = form.take();
        // The file is rewritten after addFile() has noted its length and before send() reads it.
        // Any earlier, the form would declare the new length and nothing would fail.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(changed);
        file.close();

        auto client = HttpClientFactory::createPinnedHttpClient();
        // NetworkError is caught first so that it cannot pass for the local file error expected in
        // the second handler. A changed file is no fault of the network and must not be reported
        // as one.
        try {
            runTask(runTask(client->send(upload))->readResponse());
            ADD_FAILURE() << "the upload of a changed file succeeded";
        } catch (const NetworkError &error) {
            ADD_FAILURE() << "reported as a network failure: " << error.what();
        } catch (const std::runtime_error &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("scan.pdf")))
                << error.what();
        }
        EXPECT_TRUE(backend.requestsTo("/api/ping").isEmpty()) << "the server took a form";

        // The same client uploads the file as it is now.
        MultipartForm again;
        // A new form notes the file's present length, so declaration and content agree again. The
        // other fields of the upload request are reused.
        ASSERT_TRUE(again.addFile(QStringLiteral("file"), scan));
        upload.multipart = again.take();
        EXPECT_EQ(runTask(runTask(client->send(upload))->readResponse()).statusCode, 200);
        ASSERT_EQ(backend.requestsTo("/api/ping").size(), 1);
        EXPECT_TRUE(backend.requestsTo("/api/ping")[0].body.contains(changed));
    }
}

TEST_F(HttpClientTest, AMultipartUploadCutOffMidBodyIsNotSentAgain)
{
    // The first connection breaks while the form is still arriving; later ones are answered.
    BreakingTlsServer server(1, 64 * 1024);
    ASSERT_TRUE(server.start());
    ScopedTrustEnv trust(server.caPemPath(), QString());
    auto client = HttpClientFactory::createPinnedHttpClient();
    QTemporaryDir dir;
    const QString attachment = dir.filePath(QStringLiteral("scan.pdf"));
    QFile file(attachment);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The 1 MiB file is sixteen times the 64 KiB given to the server, so the connection breaks
    // while most of the form is still to come.
    file.write(QByteArray(1024 * 1024, 'p'));
    file.close();
    // Each call builds a form of its own, because take() gives the content away with the request.
    // One call therefore stands for one upload started by the user.
    const auto send = [&] {
        MultipartForm form;
        form.addField(QStringLiteral("conversation_id"), QStringLiteral("42"));
        form.addFile(QStringLiteral("files[]"), attachment);
        HttpRequest upload;
        upload.method = "POST";
        upload.url = QUrl(server.baseUrl() + QStringLiteral("/api/chat/upload.php"));
        upload.multipart = form.take();
        return runTask(runTask(client->send(upload))->readResponse());
    };

    try {
        send();
        ADD_FAILURE() << "the broken upload succeeded";
    } catch (const NetworkError &error) {
        // Any network kind except a time-out is accepted here: the break has to be noticed as such
        // and not only after a limit has run out.
        EXPECT_NE(error.kind(), NetworkError::Kind::Timeout) << error.what();
    }
    EXPECT_EQ(server.requestCount(), 1) << "the form was sent again behind the caller's back";

    // The user repeats it: one more upload, answered.
    EXPECT_EQ(send().statusCode, 200);
    EXPECT_EQ(server.requestCount(), 2);
}

} // namespace

namespace {

// Sends a request and reads the whole response as a separate task, so the test can move the
// virtual clock while the request is pending. The request is taken by value and lives in the
// coroutine, but client, failure and done are pointers and must stay valid until the task ends.
// done is set last, after a success as well as after a NetworkError, so failure is already filled
// in when a waiting test sees it.
QCoro::Task<> httpTestSendInto(RequestClient *client, HttpRequest request,
                               std::optional<NetworkError> *failure, bool *done)
{
    try {
        auto response = co_await client->send(std::move(request));
        co_await response->readResponse();
    } catch (const NetworkError &error) {
        *failure = error;
    }
    *done = true;
}

} // namespace

// The caller's stall and head limits are behaviour and run on the app's timers: a test runs a
// half-minute silence in a moment, and nothing ends before the virtual clock gets there.
TEST_F(HttpClientTest, TheCallersStallAndHeadLimitsRunOnTheAppsTimers)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto client = HttpClientFactory::createPinnedHttpClient();
    FakeResponse silent = FakeResponse::json(R"({"success":true})");
    silent.delayMs = 60000;
    backend.setRoute("POST", "/api/upload", silent);
    // Both rounds meet the same silent route and set only one of the two limits, so each limit has
    // to end the request without help from the other.
    for (const bool head : {false, true}) {
        SCOPED_TRACE(head ? "head limit" : "stall limit");
        // Created before the request is sent, so that the limits are armed on the virtual clock
        // and not on real time.
        ManualTimers timers;
        HttpRequest upload;
        upload.method = "POST";
        upload.url = url("/api/upload");
        upload.body = QByteArray(1024, 'u');
        if (head)
            upload.headTimeout = 30s;
        else
            upload.stallTimeout = 30s;
        // The route and its record serve both rounds, so the arrival of a request is recognised by
        // growth: from 0 to 1 in the first round, from 1 to 2 in the second.
        const qsizetype before = backend.requestsTo("/api/upload").size();
        std::optional<NetworkError> failure;
        bool done = false;
        QCoro::Task<> task = httpTestSendInto(client.get(), upload, &failure, &done);
        ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/api/upload").size() > before; }));
        spinFor(200ms); // the client hears that its request went out
        // The two steps enclose the 30 s limit: after 29 s nothing may have ended, and after 2 s
        // more, at 31 s, the time-out is due. The short real pause in between gives a premature
        // end the chance to show.
        timers.advance(29s);
        spinFor(100ms);
        EXPECT_FALSE(done) << "ended before its limit";
        timers.advance(2s);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind(), NetworkError::Kind::Timeout) << failure->what();
    }
}

TEST_F(HttpClientTest, APreconnectedConnectionCarriesTheFirstRequest)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    auto client = HttpClientFactory::createPinnedHttpClient();
    // The test takes the backend's listening socket itself, to count the connections it accepts
    // and to close it later.
    QTcpServer *listener = backend.servers().value(0);
    ASSERT_NE(listener, nullptr);
    int accepted = 0;
    QObject::connect(listener, &QTcpServer::pendingConnectionAvailable, listener,
                     [&] { ++accepted; });
    // The call is not run through runTask, so the listener's count is what tells the test that the
    // connection was made.
    client->preconnect(url("/api/ping"));
    ASSERT_TRUE(waitUntil([&] { return accepted == 1; }));
    spinFor(200ms);                            // the handshake
    EXPECT_TRUE(backend.requests().isEmpty()); // nothing was sent
    // No new connection can be made now: only the one opened ahead can carry the request.
    listener->close();
    EXPECT_EQ(runTask(client->get(url("/api/ping"))).statusCode, 200);
    EXPECT_EQ(accepted, 1);
    // A new client has no connection in its pool. Its refusal confirms that the listener is really
    // closed and that the answer above came over the connection opened ahead.
    auto other = HttpClientFactory::createPinnedHttpClient();
    const std::optional<NetworkError> refused = httpTestFailure(*other, url("/api/ping"));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind(), NetworkError::Kind::Socket) << refused->what();
}

TEST_F(HttpClientTest, ARequestAfterAFailedPreconnectOpensItsOwnConnection)
{
    ScopedTrustEnv trust(backend.caPemPath(), QString());
    QTcpServer *listener = backend.servers().value(0);
    ASSERT_NE(listener, nullptr);
    // The port is noted while the server still listens, because serverPort() returns 0 once it is
    // closed and the same port is needed again to reopen it.
    const quint16 port = listener->serverPort();
    // The server is not reachable yet when the connection is opened ahead.
    listener->close();
    auto client = HttpClientFactory::createPinnedHttpClient();
    client->preconnect(url("/api/ping"));
    // The attempt made ahead gets time to fail against the closed port before the server comes
    // back, so the request meets a failed connection and not one still being opened.
    spinFor(300ms);
    ASSERT_TRUE(listener->listen(QHostAddress::LocalHost, port));
    EXPECT_EQ(runTask(client->get(url("/api/ping"))).statusCode, 200);
    EXPECT_EQ(backend.requestsTo("/api/ping").size(), 1);
}
