#include "demo_backend.h"

#include "demo_chat.h"
#include "demo_member_records.h"
#include "demo_members.h"
#include "demo_profile.h"
#include "demo_session.h"
#include "demo_termine.h"
#include "demo_tickets.h"
#include "fake_backend.h"
#include "sample_records.h"

#include <QDateTime>

namespace {

// Installs the routes before the doubles that are members are made.
std::shared_ptr<DemoMemberRecords> demoBackendRoutes(FakeBackend &backend)
{
    // A device the backend knows, so a run by hand starts with a valid device key.
    backend.setRoute("POST", QStringLiteral("/api/device/register.php"),
                     FakeResponse::json(R"({"success":true,"device_key":"fake-device-key"})"));
    backend.setRoute("POST", QStringLiteral("/api/device/validate.php"),
                     FakeResponse::json(R"({"success":true})"));
    // The members of the README's demo section, one for each road of the sign-in.
    DemoMembers::install(backend);
    // What their dashboard asks for besides the records: account status, support chat, polls,
    // push streams, reports and the version history.
    DemoSession::install(backend);
    // The live support chat, with a team that is online.
    DemoChat::install(backend);
    // Their appointments around today: open, confirmed, to be moved, one for a child, past ones.
    DemoTermine::install(backend, QDateTime::currentDateTime());
    // Their support tickets, with replies and uploads kept while the backend runs.
    DemoTickets::install(backend);
    // The profile dialog's documents and warnings, for trying its tabs by hand.
    addSampleRecords(backend);
    // Its sessions and devices, and the session end.
    DemoProfile::install(backend);
    // Each member's own record, kept while the backend runs: the profile with the personal data,
    // their save, the e-mail change and the verification record (half way through) with its
    // stage saves and the notice upload.
    return DemoMemberRecords::install(backend);
}

} // namespace

DemoBackend::DemoBackend(FakeBackend &backend)
    : m_records(demoBackendRoutes(backend))
    // The registration API, so the membership application can be walked through by hand.
    , m_registration(backend)
    // The anonymous support chat, with one conversation for every visitor.
    , m_anonymousChat(backend)
{}
