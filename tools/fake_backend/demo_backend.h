#pragma once

#include "fake_anonymous_chat.h"
#include "fake_registration.h"

#include <memory>

class DemoMemberRecords;
class FakeBackend;

// Everything a demo run's backend answers (scripts/demo, the end-to-end tests and the tests of
// the stand-in itself): a known device, the members of the README's demo section with their
// dashboard, chat, appointments, tickets and records, the registration API and the anonymous
// chat. It keeps the doubles that hold state for as long as it lives.
class DemoBackend
{
public:
    explicit DemoBackend(FakeBackend &backend);

    FakeRegistration &registration() { return m_registration; }
    DemoMemberRecords &records() { return *m_records; }

private:
    std::shared_ptr<DemoMemberRecords> m_records;
    FakeRegistration m_registration;
    FakeAnonymousChat m_anonymousChat;
};
