#pragma once

#include "services/net/http_request.h"
#include "services/net/json_exchange.h"
#include "services/wizard/wizard_bescheid_file.h"
#include "services/wizard/wizard_check_age_result.h"
#include "services/wizard/wizard_finalize_outcome.h"
#include "services/wizard/wizard_leistungsbescheid_upload_result.h"
#include "services/wizard/wizard_start_result.h"
#include "services/wizard/wizard_state.h"
#include "services/wizard/wizard_status_probe.h"
#include "services/wizard/wizard_step.h"
#include "utils/coro/shared_result.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

class HttpClient;

// The client of the public registration API, through which a visitor without an account
// applies for membership. The server knows an application only by an anonymous applicant id
// that this installation makes once and keeps. JSON requests go over the pinned client; every
// operation catches its failures itself and logs them under "WIZ" (with the id masked): the
// caller gets an absent result, false or a failure record, never an error. The local
// operations (the under-16 block, resetLocal) pass a failing store on to their caller.
//
// Beside the requests it keeps the member number the server reserved for the applicant, which
// the wizard's step shell shows.
class WizardService
{
public:
    using Json = nlohmann::ordered_json;

    // Each limit covers the whole exchange. The upload has no whole-request limit: its sending
    // side may take long on a slow line, so it has the shared stall limit while sending
    // (HttpRequest::stallLimit), a limit on the wait for the answer's head counted from the end
    // of sending, and one on a silent body.
    struct Limits
    {
        std::chrono::milliseconds json{15000};
        std::chrono::milliseconds checks{10000}; // check_age and check_status
        std::chrono::milliseconds finalize{30000};
        std::chrono::milliseconds uploadHead{60000};
        std::chrono::milliseconds uploadBody{15000};
        // Reading (or making and storing) the applicant id in the key store.
        std::chrono::milliseconds keyStore{15000};
    };

    // The registration API's rule of success. An answer counts only with the expected status
    // (200; finalize also 201), a JSON object as body and "success" as the boolean true: the
    // text "true" or the number 1 do not count.
    enum class Verdict {
        accepted,
        unexpectedStatus,
        noObject, // the body is no JSON object
        notSuccessful,
    };
    static Verdict judge(const JsonExchange::Answer &answer, bool createdToo = false);

    static WizardService &instance();

    // The applicant id: 32 lower-case hexadecimal digits from 16 secure-random bytes, made
    // once and kept in the secure key store (a stored value shorter than 16 characters is
    // replaced; a longer one names an existing application and stays). Concurrent first calls
    // share one creation. Key-store failures reach the caller, also a store that has not
    // answered within limits().keyStore.
    QCoro::Task<QString> ensureId();

    QCoro::Task<std::optional<WizardStartResult>> start();
    QCoro::Task<std::optional<WizardState>> getState();
    // Saves one stage's answers under the step's wire name; true exactly on success.
    QCoro::Task<bool> saveStep(WizardStep step, Json data);
    // The server's age and duplicate check of a birth date. A "too_young" verdict blocks this
    // installation until the 16th birthday.
    QCoro::Task<std::optional<WizardCheckAgeResult>> checkAge(QDate birthDate);
    // The status probe of this device's application.
    QCoro::Task<std::optional<WizardStatusProbe>> checkUserStatus();
    QCoro::Task<WizardFinalizeOutcome> finalize();
    QCoro::Task<bool> withdrawRequest();
    // Uploads one benefits notice (a local file) under the applicant's financial situation.
    QCoro::Task<WizardLeistungsbescheidUploadResult> uploadLeistungsbescheid(QString path,
                                                                             QString category);
    // Removes one notice; the notices that remain, or nothing on failure.
    QCoro::Task<std::optional<QList<WizardBescheidFile>>> deleteLeistungsbescheid(qint64 fileId);

    // Whether the installation is blocked by an earlier too-young verdict; a block whose
    // moment has come is removed. A failing preferences store throws.
    QCoro::Task<bool> isDeviceBlocked();
    // The stored end of the block, or nothing (removes nothing). A failing store throws.
    QCoro::Task<std::optional<QDateTime>> deviceBlockedUntil();
    // Forgets the applicant: removes the id from the key store and forgets the cached id and
    // member number. The under-16 block stays. A failing key store throws; the id is forgotten
    // all the same, and its removal is tried again before an id is next needed (ensureId).
    QCoro::Task<> resetLocal();

    std::optional<QString> anonymousId() const { return m_anonymousId; }
    // The member number from the last check_age or get_state answer that carried one.
    std::optional<QString> mitgliedernummer() const { return m_mitgliedernummer; }

    // "Content-Type" (with `includeJson`), "User-Agent" and "X-Device-Key" when the device key
    // is known; never an authorization.
    static HttpHeaders headers(bool includeJson = true);

    static Limits limits() { return instance().m_limits; }
    // Shorter limits for tests of late answers; resetForTests restores the real ones.
    static void setLimitsForTests(Limits limits);
    // A fresh pinned client for the current trust settings; forgets the id and the number.
    static void resetForTests();

private:
    WizardService();

    // readOrMakeStoredId under the key-store limit; a store that does not answer in time
    // fails as KeyStoreError (unavailable).
    QCoro::Task<QString> loadOrMakeId();
    QCoro::Task<QString> readOrMakeStoredId();
    // Runs ensureId, then posts {"anonymous_id", ...fields} to the endpoint under the limit.
    QCoro::Task<JsonExchange::Answer> post(const char *file, Json fields,
                                           std::chrono::milliseconds limit);
    // True for an accepted answer. Logs the status line for an unexpected status when a prefix
    // is given, throws for a body that is no JSON object.
    bool accepted(const JsonExchange::Answer &answer, const char *statusPrefix,
                  bool createdToo = false) const;
    void keepMitgliedernummer(const Json &answer);
    QCoro::Task<> markDeviceBlocked(QDate birthDate);
    void logStatus(const char *prefix, const JsonExchange::Answer &answer) const;
    void logException(const char *prefix, std::exception_ptr error) const;
    // The text with the applicant id replaced, for log lines.
    QString masked(QString text) const;

    std::unique_ptr<HttpClient> m_client;
    std::optional<QString> m_anonymousId;
    std::optional<QString> m_mitgliedernummer;
    // The applicant id being read or made; concurrent first calls of ensureId wait for it.
    std::shared_ptr<SharedResult<QString>> m_idInFlight;
    // The withdrawn applicant's id is still in the key store: removed before the next read.
    bool m_removalPending = false;
    Limits m_limits;
};
