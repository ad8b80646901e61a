#pragma once

#include "services/net/service_answer.h"
#include "services/wizard/wizard_bescheid_file.h"
#include "services/wizard/wizard_check_age_result.h"
#include "services/wizard/wizard_finalize_outcome.h"
#include "services/wizard/wizard_leistungsbescheid_upload_result.h"
#include "services/wizard/wizard_stage_answers.h"
#include "services/wizard/wizard_start_result.h"
#include "services/wizard/wizard_state.h"
#include "services/wizard/wizard_status_probe.h"
#include "services/wizard/wizard_step.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The registration operations the wizard's pages use, so the driver, the stage pages and the
// status screen can be driven by a test or the gallery without a server. The real one is
// WizardServiceApi; each operation behaves as WizardService's of that name (failures come
// back as absent results, never as errors; the local block operations answer a failing store
// as their ServiceFailure).
class WizardApi
{
public:
    virtual ~WizardApi() = default;

    virtual QCoro::Task<std::optional<WizardStartResult>> start() = 0;
    virtual QCoro::Task<std::optional<WizardState>> getState() = 0;
    virtual QCoro::Task<bool> saveStep(WizardStep step, WizardStageAnswers data) = 0;
    virtual QCoro::Task<std::optional<WizardCheckAgeResult>> checkAge(QDate birthDate) = 0;
    virtual QCoro::Task<std::optional<WizardStatusProbe>> checkUserStatus() = 0;
    virtual QCoro::Task<WizardFinalizeOutcome> finalize() = 0;
    virtual QCoro::Task<bool> withdrawRequest() = 0;
    virtual QCoro::Task<WizardLeistungsbescheidUploadResult>
    uploadLeistungsbescheid(QString path, QString category) = 0;
    virtual QCoro::Task<std::optional<QList<WizardBescheidFile>>>
    deleteLeistungsbescheid(qint64 fileId) = 0;
    virtual QCoro::Task<ServiceAnswer<bool>> isDeviceBlocked() = 0;
    virtual QCoro::Task<ServiceAnswer<std::optional<QDateTime>>> deviceBlockedUntil() = 0;
    // Forgets the applicant. False when the key store failed (logged): the id is forgotten in
    // memory all the same and removed from the store before it is next needed.
    virtual QCoro::Task<bool> resetLocal() = 0;
    // The member number the server reserved, as last handed out; read at every redraw.
    virtual std::optional<QString> mitgliedernummer() = 0;

    // The stand-in a test or the gallery put in place (Swappable), else WizardServiceApi.
    static WizardApi &instance();
};
