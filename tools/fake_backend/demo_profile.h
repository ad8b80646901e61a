#pragma once

#include <QByteArray>

class FakeBackend;

// The profile dialog's account routes with sample answers: two login sessions (the server's
// total counts 2), a desktop and a phone device, and successful e-mail change, session end and
// profile update. Tests replace single routes with their own answers.
class DemoProfile
{
public:
    static void install(FakeBackend &backend);

    static QByteArray sessionsJson();
    static QByteArray devicesJson();
};
