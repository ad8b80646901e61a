// The fake backend as a program, for running the app by hand and for end-to-end tests.
// Usage: fake_backend STATE_DIR
// Writes STATE_DIR/ca.pem (the authority to trust), STATE_DIR/host (127.0.0.1:PORT) and appends
// every request to STATE_DIR/requests.log as one line "METHOD PATH BODY-BYTES", and every
// frame of the chat socket as "WS CONNECTION TYPE BYTES". The chat socket takes every "auth".
#include "demo_chat.h"
#include "demo_members.h"
#include "demo_profile.h"
#include "demo_session.h"
#include "demo_termine.h"
#include "demo_tickets.h"
#include "demo_verification.h"
#include "fake_anonymous_chat.h"
#include "fake_backend.h"
#include "fake_registration.h"
#include "sample_records.h"

#include <QCoreApplication>
#include <QDateTime>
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
    // A device the backend knows, so a run by hand starts with a valid device key.
    backend.setRoute("POST", QStringLiteral("/api/device/register.php"),
                     FakeResponse::json(R"({"success":true,"device_key":"fake-device-key"})"));
    backend.setRoute("POST", QStringLiteral("/api/device/validate.php"),
                     FakeResponse::json(R"({"success":true})"));
    // The members of the README's demo section, one for each road of the sign-in.
    DemoMembers::install(backend);
    // What their dashboard asks for besides the records: account status, support chat, polls.
    DemoSession::install(backend);
    // The live support chat, with a team that is online.
    DemoChat::install(backend);
    // Their appointments around today: open, confirmed, to be moved, one for a child, past ones.
    DemoTermine::install(backend, QDateTime::currentDateTime());
    // Their support tickets, with replies and uploads kept while the backend runs.
    DemoTickets::install(backend);
    // The profile dialog's records, for trying its tabs by hand.
    addSampleRecords(backend);
    // Its account routes: sessions, devices, e-mail change, session end, profile update.
    DemoProfile::install(backend);
    // The verification record: half way through, with its saves and the notice upload.
    DemoVerification::install(backend);

    // The registration API, so the membership application can be walked through by hand.
    FakeRegistration registration(backend);
    // The anonymous support chat, with one conversation for every visitor.
    FakeAnonymousChat anonymousChat(backend);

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
