// The fake backend as a program, for running the app by hand and for end-to-end tests.
// Usage: fake_backend STATE_DIR
// Writes STATE_DIR/ca.pem (the authority to trust), STATE_DIR/host (127.0.0.1:PORT) and appends
// every request to STATE_DIR/requests.log as one line "METHOD PATH BODY-BYTES", a request no
// route takes as "404 METHOD PATH" (and on the console), and every frame of the chat socket as
// "WS CONNECTION TYPE BYTES". The chat socket takes every "auth".
#include "demo_backend.h"
#include "fake_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fake_backend STATE_DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "fake_backend: cannot listen on 127.0.0.1\n");
        return 1;
    }
    // The demo's members and everything their app asks for.
    DemoBackend demo(backend);

    QFile ca(dir + QStringLiteral("/ca.pem"));
    ca.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ca.write(backend.caPem());
    ca.close();

    auto *log = new QFile(dir + QStringLiteral("/requests.log"), &app);
    log->open(QIODevice::WriteOnly | QIODevice::Append);
    QObject::connect(&backend, &FakeBackend::requestReceived, &app,
                     [log](const RecordedRequest &request) {
                         log->write(request.method + ' ' + request.path.toUtf8() + ' '
                                    + QByteArray::number(request.body.size()) + '\n');
                         log->flush();
                     });
    // A route the app asks for that the stand-in lacks: said on the console and in the log.
    QObject::connect(&backend, &FakeBackend::unrouted, &app, [log](const RecordedRequest &request) {
        const QByteArray line = "404 " + request.method + ' ' + request.path.toUtf8() + '\n';
        log->write(line);
        log->flush();
        std::fprintf(stderr, "fake_backend: no route for %s", line.mid(4).constData());
    });
    backend.chat().setAuthReply(FakeChatServer::AuthReply::Success);
    QObject::connect(&backend.chat(), &FakeChatServer::frameReceived, &app,
                     [log](int connection, const QString &text) {
                         // The type only: an "auth" frame carries the member's token.
                         const QString type = FakeChatServer::typeOf(text);
                         log->write("WS " + QByteArray::number(connection) + ' ' + type.toUtf8()
                                    + ' ' + QByteArray::number(text.toUtf8().size()) + '\n');
                         log->flush();
                     });

    // Written last: its presence tells a waiting script that the backend is ready.
    QFile host(dir + QStringLiteral("/host"));
    host.open(QIODevice::WriteOnly | QIODevice::Truncate);
    host.write(backend.hostAndPort().toUtf8());
    host.close();
    std::printf("fake_backend listening on %s\n", qPrintable(backend.hostAndPort()));
    std::fflush(stdout);
    return app.exec();
}
