#pragma once

#include "services/wizard/wizard_api.h"

// The wizard's registration operations through the WizardService singleton. The gallery
// derives from it to change a few answers and keep the rest.
class WizardServiceApi : public WizardApi
{
public:
    QCoro::Task<std::optional<WizardStartResult>> start() override;
    QCoro::Task<std::optional<WizardState>> getState() override;
    QCoro::Task<bool> saveStep(WizardStep step, WizardStageAnswers data) override;
    QCoro::Task<std::optional<WizardCheckAgeResult>> checkAge(QDate birthDate) override;
    QCoro::Task<std::optional<WizardStatusProbe>> checkUserStatus() override;
    QCoro::Task<WizardFinalizeOutcome> finalize() override;
    QCoro::Task<bool> withdrawRequest() override;
    QCoro::Task<WizardLeistungsbescheidUploadResult>
    uploadLeistungsbescheid(QString path, QString category) override;
    QCoro::Task<std::optional<QList<WizardBescheidFile>>>
    deleteLeistungsbescheid(qint64 fileId) override;
    QCoro::Task<ServiceAnswer<bool>> isDeviceBlocked() override;
    QCoro::Task<ServiceAnswer<std::optional<QDateTime>>> deviceBlockedUntil() override;
    QCoro::Task<bool> resetLocal() override;
    std::optional<QString> mitgliedernummer() override;
};
