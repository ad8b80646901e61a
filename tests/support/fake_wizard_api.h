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

// Replaces the wizard's registration operations (WizardApi) for the life of a test and puts
// the real ones back afterwards. Answers come from its fields, read when a call answers; every
// call is recorded; an operation can be held until the test releases it (a slow re-read, a
// save still under way while the page closes).
class FakeWizardApi : public QObject
{
    Q_OBJECT
public:
    using Json = WizardApi::Json;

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
    // The block check throws, as a failing preferences store does.
    bool blockCheckFails = false;
    std::optional<QString> number;

    // Operation names in the order called: "start", "getState", "saveStep", "checkAge",
    // "checkUserStatus", "finalize", "withdrawRequest", "upload", "delete", "isDeviceBlocked",
    // "deviceBlockedUntil", "resetLocal".
    QStringList calls;
    QList<QPair<WizardStep, Json>> saves;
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

private:
    QCoro::Task<> gate(QString operation);
    QCoro::Task<std::optional<WizardStartResult>> start();
    QCoro::Task<std::optional<WizardState>> getState();
    QCoro::Task<bool> saveStep(WizardStep step, Json data);
    QCoro::Task<std::optional<WizardCheckAgeResult>> checkAge(QDate birthDate);
    QCoro::Task<std::optional<WizardStatusProbe>> checkUserStatus();
    QCoro::Task<WizardFinalizeOutcome> finalize();
    QCoro::Task<bool> withdrawRequest();
    QCoro::Task<WizardLeistungsbescheidUploadResult> upload(QString path, QString category);
    QCoro::Task<std::optional<QList<WizardBescheidFile>>> remove(qint64 fileId);
    QCoro::Task<bool> isDeviceBlocked();
    QCoro::Task<std::optional<QDateTime>> deviceBlockedUntil();
    QCoro::Task<bool> resetLocal();

    WizardApi m_saved;
    QSet<QString> m_held;
    QHash<QString, int> m_waiting;
    QHash<QString, int> m_callCount;
    QHash<QString, QSet<int>> m_releasedCalls;
};
