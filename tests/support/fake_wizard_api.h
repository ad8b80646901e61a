#pragma once

#include "services/wizard/wizard_api.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <optional>

// Stands in for the wizard's registration operations (WizardApi) while it lives. Answers come
// from its fields, read when a call answers; every call is recorded; an operation can be held
// until the test releases it (a slow re-read, a save still under way while the page closes).
class FakeWizardApi : public QObject, public WizardApi
{
    Q_OBJECT
public:
    FakeWizardApi();
    ~FakeWizardApi() override;

    std::optional<WizardStartResult> startResult = WizardStartResult{WizardStep::intro};
    std::optional<WizardState> state = WizardState{};
    bool saveResult = true;
    std::optional<WizardCheckAgeResult> ageResult = WizardCheckAgeResult{};
    std::optional<WizardStatusProbe> probe = WizardStatusProbe{};
    // Answers of the next status probes, one each, fixed when the call is made (before any
    // hold); `probe` answers once the queue is empty.
    QList<std::optional<WizardStatusProbe>> probeQueue;
    WizardFinalizeOutcome finalizeOutcome =
        WizardFinalizeOutcome::success(WizardFinalizeResult{QStringLiteral("A10001"), false, {}});
    bool withdrawResult = true;
    // What forgetting the applicant answers (false: the key store kept the id).
    bool resetLocalResult = true;
    WizardLeistungsbescheidUploadResult uploadResult =
        WizardLeistungsbescheidUploadResult::success({});
    std::optional<QList<WizardBescheidFile>> deleteResult = QList<WizardBescheidFile>();
    bool blocked = false;
    std::optional<QDateTime> blockedUntil;
    // The block check fails, as it does on a failing preferences store.
    bool blockCheckFails = false;
    std::optional<QString> number;

    // Operation names in the order called: "start", "getState", "saveStep", "checkAge",
    // "checkUserStatus", "finalize", "withdrawRequest", "upload", "delete", "isDeviceBlocked",
    // "deviceBlockedUntil", "resetLocal".
    QStringList calls;
    QList<QPair<WizardStep, WizardStageAnswers>> saves;
    QList<QDate> ageChecks;
    int count(const QString &operation) const { return int(calls.count(operation)); }

    // Later calls of the operation wait until release(); release() lets all waiting ones go.
    void hold(const QString &operation);
    void release(const QString &operation);
    // Lets one held call go: the `call`th call of the operation (0 for the first ever made),
    // so answers can arrive in another order than their requests.
    void releaseCall(const QString &operation, int call);
    int waiting(const QString &operation) const { return m_waiting.value(operation); }

Q_SIGNALS:
    void released();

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
    std::optional<QString> mitgliedernummer() override { return number; }

private:
    QCoro::Task<> gate(QString operation);

    QSet<QString> m_held;
    QHash<QString, int> m_waiting;
    QHash<QString, int> m_callCount;
    QHash<QString, QSet<int>> m_releasedCalls;
};
