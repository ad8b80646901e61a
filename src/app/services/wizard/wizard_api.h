#pragma once

#include "services/wizard/wizard_bescheid_file.h"
#include "services/wizard/wizard_check_age_result.h"
#include "services/wizard/wizard_finalize_outcome.h"
#include "services/wizard/wizard_leistungsbescheid_upload_result.h"
#include "services/wizard/wizard_start_result.h"
#include "services/wizard/wizard_state.h"
#include "services/wizard/wizard_status_probe.h"
#include "services/wizard/wizard_step.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

// The registration operations the wizard's pages use, one replaceable function each, so the
// driver, the stage pages and the status screen can be driven by a test or the gallery without
// a server. The process-wide instance calls WizardService; each function behaves as the
// service's operation of that name (failures come back as absent results, never as errors,
// except the local block operations, which pass a failing store on).
struct WizardApi
{
    using Json = nlohmann::ordered_json;

    std::function<QCoro::Task<std::optional<WizardStartResult>>()> start;
    std::function<QCoro::Task<std::optional<WizardState>>()> getState;
    std::function<QCoro::Task<bool>(WizardStep step, Json data)> saveStep;
    std::function<QCoro::Task<std::optional<WizardCheckAgeResult>>(QDate birthDate)> checkAge;
    std::function<QCoro::Task<std::optional<WizardStatusProbe>>()> checkUserStatus;
    std::function<QCoro::Task<WizardFinalizeOutcome>()> finalize;
    std::function<QCoro::Task<bool>()> withdrawRequest;
    std::function<QCoro::Task<WizardLeistungsbescheidUploadResult>(QString path, QString category)>
        uploadLeistungsbescheid;
    std::function<QCoro::Task<std::optional<QList<WizardBescheidFile>>>(qint64 fileId)>
        deleteLeistungsbescheid;
    std::function<QCoro::Task<bool>()> isDeviceBlocked;
    std::function<QCoro::Task<std::optional<QDateTime>>()> deviceBlockedUntil;
    // Forgets the applicant. False when the key store failed (logged): the id is forgotten in
    // memory all the same and removed from the store before it is next needed.
    std::function<QCoro::Task<bool>()> resetLocal;
    // The member number the server reserved, as last handed out; read at every redraw.
    std::function<std::optional<QString>()> mitgliedernummer;

    static WizardApi &instance();
    // The operations of WizardService.
    static WizardApi service();
};
