// Every answer a page sees only as a value type, one reader a row: the sign-in, the approval
// check, the profile calls, the problem report, the member's records, the appointments, the
// changelog and the acceptances of the application's saved answers. Each row runs on every input;
// a reader may refuse an answer of the wrong shape with std::runtime_error, and anything else
// escaping is a fault.
#include "fuzz_input.h"

#include "services/api/approval_status.h"
#include "services/api/beitrag_status.h"
#include "services/api/login_answer.h"
#include "services/api/member_session_list.h"
#include "services/api/problem_report_answer.h"
#include "services/api/profile_answer.h"
#include "services/api/profile_record.h"
#include "services/appointments/termine_answer.h"
#include "services/records/dokument_download.h"
#include "services/records/dokumente_list.h"
#include "services/records/mitglied_profile.h"
#include "services/records/verwarnungen_list.h"
#include "services/updates/changelog_answer.h"
#include "services/wizard/wizard_acceptance.h"

#include <stdexcept>

namespace {

using FuzzAnswer = nlohmann::ordered_json;

const struct
{
    const char *name;
    void (*read)(const FuzzAnswer &answer);
} pageAnswerReaders[] = {
    {"login", [](const FuzzAnswer &a) { LoginAnswer::read(a); }},
    {"approval", [](const FuzzAnswer &a) { ApprovalStatus::read(a); }},
    {"fee", [](const FuzzAnswer &a) { BeitragStatus::fromProfile(a, 2025); }},
    {"profile", [](const FuzzAnswer &a) { ProfileRecord::read(a); }},
    {"sessions",
     [](const FuzzAnswer &a) {
         if (const auto list = MemberSessionList::read(a)) {
             for (const MemberSession &session : list->sessions)
                 session.displayName();
         }
     }},
    {"devices", [](const FuzzAnswer &a) { ProfileAnswer::devices(a); }},
    {"done", [](const FuzzAnswer &a) { ProfileAnswer::done(a); }},
    {"problem_report", [](const FuzzAnswer &a) { ProblemReportAnswer::read(a); }},
    {"mitglied", [](const FuzzAnswer &a) { MitgliedProfile::read(a); }},
    {"dokumente", [](const FuzzAnswer &a) { DokumenteList::read(a); }},
    {"verwarnungen", [](const FuzzAnswer &a) { VerwarnungenList::read(a); }},
    {"download", [](const FuzzAnswer &a) { DokumentDownload::read(a, QStringLiteral("b.pdf")); }},
    {"download_unnamed", [](const FuzzAnswer &a) { DokumentDownload::read(a, std::nullopt); }},
    {"termine", [](const FuzzAnswer &a) { TermineAnswer::read(a); }},
    {"termin_response", [](const FuzzAnswer &a) { TermineAnswer::readResponse(a); }},
    {"changelog", [](const FuzzAnswer &a) { ChangelogAnswer::answerOf(a); }},
    {"wizard_acceptance",
     [](const FuzzAnswer &a) {
         WizardAcceptance::read(&a);
         if (a.is_object()) {
             for (const auto &item : a.items())
                 WizardAcceptance::read(&item.value());
         }
     }},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    for (const auto &row : pageAnswerReaders) {
        try {
            row.read(*answer);
        } catch (const std::runtime_error &) {
        }
    }
    return 0;
}
