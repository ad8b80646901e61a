// Chat frame benchmark: one "new_message" frame from the fake backend's chat socket to
// ChatService's message stream (the receive log, the frame read into a ChatMessage, the notice
// started, the stream), versus a bare QWebSocket client receiving the same frame. Both sockets
// are open and authenticated before the measurement (warm); the backend runs on a thread of its
// own, as a server would, and the two clients take turns in blocks of ten so a busy moment of the
// machine falls on both. Each app frame is paired with the bare frame of the same place in the
// next block.
// Usage: chat_bench [FRAMES]   (frames per client, defaults to 1000)
// Prints "chat_frame_us" (the median of the per-pair ratios, beside the medians of either side);
// exits 1 over the budget of 1.5x.
#include "backend_thread.h"
#include "bench_figure.h"
#include "fake_backend.h"
#include "services/chat/chat_service.h"
#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/platform/desktop_notifications.h"
#include "services/platform/platform_registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebSocket>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kFrameBudget = 1.5;
constexpr int kWarmUpFrames = 50;
constexpr int kBlock = 10;
constexpr int kFrameLimitMs = 5000;

// A message from the association's support, as the server broadcasts it.
QString chatBenchFrame(int id)
{
    return QStringLiteral(
               R"({"type":"new_message","message_id":%1,"conversation_id":4711,"sender_id":7,)"
               R"("sender_mitgliedernummer":"S0007","sender_name":"Eva Support",)"
               R"("sender_role":"support","is_admin":true,"message":"Guten Tag, wir haben )"
               R"(Ihre Unterlagen erhalten und melden uns morgen.","translated_message":"",)"
               R"("created_at":"2025-03-01 09:30:00","urgent":false})")
        .arg(id);
}

// Notices go nowhere: the figure is the client's own work, not a notification server's.
class SilentNotifications final : public DesktopNotifications
{
public:
    QCoro::Task<> initialize(Settings, TapHandler) override { co_return; }
    QCoro::Task<> show(Notice) override { co_return; }
};

// The time from asking the server thread to send one frame to `signal` on the main thread.
template <typename Source, typename Signal>
double timeOneFrame(Source *source, Signal signal, const std::function<void()> &send, bool &ok)
{
    QEventLoop loop;
    bool arrived = false;
    const QMetaObject::Connection connection = QObject::connect(source, signal, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(kFrameLimitMs, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    send();
    if (!arrived)
        loop.exec();
    const double micros = double(timer.nsecsElapsed()) / 1000.0;
    QObject::disconnect(connection);
    ok = ok && arrived;
    return micros;
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing here needs a bus; make sure nothing reaches the user's session.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kalvoro-bench");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kalvoro-bench");
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(kBlock, std::atoi(argv[1])) : 1000;

    BackendThread server;
    if (!server.start()) {
        std::fprintf(stderr, "chat_bench: the fake backend did not start\n");
        return 2;
    }
    server.pointAppAtIt();
    AppSettings::reload();
    PlatformRegistry::instance().set<DesktopNotifications>(std::make_shared<SilentNotifications>());

    // Connection 1: the app's chat client.
    ChatService &chat = ChatService::instance();
    if (!QCoro::waitFor(chat.connect(QStringLiteral("A12345")))) {
        std::fprintf(stderr, "chat_bench: the chat service did not connect\n");
        return 1;
    }
    // Connection 2: a bare socket with the same trust.
    QWebSocket bare;
    bare.setSslConfiguration(HttpClientFactory::systemSslConfiguration());
    {
        QEventLoop loop;
        QObject::connect(&bare, &QWebSocket::connected, &loop, &QEventLoop::quit);
        QTimer::singleShot(kFrameLimitMs, &loop, &QEventLoop::quit);
        bare.open(QUrl(AppSettings::instance().chatSocketUrl()));
        loop.exec();
    }
    if (bare.state() != QAbstractSocket::ConnectedState) {
        std::fprintf(stderr, "chat_bench: the bare socket did not open\n");
        return 1;
    }

    int nextId = 1;
    const auto sendTo = [&](int connection) {
        const QString frame = chatBenchFrame(nextId++);
        return [&server, connection, frame] {
            server.post([connection, frame](FakeBackend &backend) {
                backend.chat().send(connection, frame);
            });
        };
    };
    bool ok = true;
    std::vector<double> service;
    std::vector<double> raw;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        timeOneFrame(&chat, &ChatService::messageStream, sendTo(1), ok);
        timeOneFrame(&bare, &QWebSocket::textMessageReceived, sendTo(2), ok);
    }
    while (int(service.size()) < frames && ok) {
        for (int i = 0; i < kBlock; ++i)
            service.push_back(timeOneFrame(&chat, &ChatService::messageStream, sendTo(1), ok));
        for (int i = 0; i < kBlock; ++i)
            raw.push_back(timeOneFrame(&bare, &QWebSocket::textMessageReceived, sendTo(2), ok));
    }

    // Warm means both clients kept the one socket they opened before the measurement.
    int connections = 0;
    server.onServer([&](FakeBackend &backend) { connections = backend.chat().connectionCount(); });
    chat.disconnect();
    bare.abort();
    server.stop();

    if (!ok) {
        std::fprintf(stderr, "chat_bench: a frame did not arrive within %d ms\n", kFrameLimitMs);
        return 1;
    }
    if (connections != 2) {
        std::fprintf(stderr, "chat_bench: %d sockets carried the frames, expected one per client\n",
                     connections);
        return 1;
    }
    return BenchFigure::reportPairs("chat_frame_us", service, raw, kFrameBudget) ? 0 : 1;
}
