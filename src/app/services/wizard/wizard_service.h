#pragma once

#include "services/net/http_request.h"
#include "services/wizard/wizard_status_probe.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

class HttpClient;

// The client of the public registration API, through which a visitor without an account
// applies for membership. The server knows an application only by an anonymous applicant id
// that this installation makes once and keeps. Requests go over the pinned client and catch
// every failure themselves: the caller gets an absent result, never an error.
class WizardService
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr std::chrono::milliseconds checkStatusLimit{10000};

    static WizardService &instance();

    // The applicant id: 32 lower-case hexadecimal digits from 16 secure-random bytes, made
    // once and kept in the secure key store (a stored value shorter than 16 characters is
    // replaced). Concurrent first calls share one creation. Key-store failures reach the
    // caller.
    QCoro::Task<QString> ensureId();

    // The status probe of this device's application; nothing on a status other than 200, on
    // "success" not being true, or on any failure (logged under "WIZ").
    QCoro::Task<std::optional<WizardStatusProbe>> checkUserStatus();

    // Reads a check_status answer; throws std::runtime_error when a key has the wrong type or
    // a stage record lacks its number. Nothing when "success" is not the boolean true.
    static std::optional<WizardStatusProbe> parseStatusProbe(const Json &answer);

    std::optional<QString> anonymousId() const { return m_anonymousId; }

    // "Content-Type" (with `includeJson`), "User-Agent" and "X-Device-Key" when the device key
    // is known; never an authorization.
    static HttpHeaders headers(bool includeJson = true);

    // A fresh pinned client for the current trust settings; forgets the id.
    static void resetForTests();

private:
    struct IdFlight;

    WizardService();

    QCoro::Task<QString> loadOrMakeId();

    std::unique_ptr<HttpClient> m_client;
    std::optional<QString> m_anonymousId;
    std::shared_ptr<IdFlight> m_idInFlight;
};
