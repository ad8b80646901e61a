#include "support/fake_wizard_api.h"

#include "services/platform/preferences_error.h"
#include "utils/swappable.h"

#include <QCoroSignal>

FakeWizardApi::FakeWizardApi()
{
    Swappable::putStandIn<WizardApi>(*this);
}

FakeWizardApi::~FakeWizardApi()
{
    Swappable::endStandIn<WizardApi>(*this);
    // Calls still held end now; their pages are gone by then.
    m_held.clear();
    Q_EMIT released();
}

void FakeWizardApi::hold(const QString &operation)
{
    m_held.insert(operation);
}

void FakeWizardApi::release(const QString &operation)
{
    m_held.remove(operation);
    Q_EMIT released();
}

void FakeWizardApi::releaseCall(const QString &operation, int call)
{
    m_releasedCalls[operation].insert(call);
    Q_EMIT released();
}

QCoro::Task<> FakeWizardApi::gate(QString operation)
{
    calls.append(operation);
    const int call = m_callCount[operation]++;
    while (m_held.contains(operation) && !m_releasedCalls.value(operation).contains(call)) {
        ++m_waiting[operation];
        co_await qCoro(this, &FakeWizardApi::released);
        --m_waiting[operation];
    }
}

QCoro::Task<std::optional<WizardStartResult>> FakeWizardApi::start()
{
    co_await gate(QStringLiteral("start"));
    co_return std::optional<WizardStartResult>(startResult);
}

QCoro::Task<std::optional<WizardState>> FakeWizardApi::getState()
{
    co_await gate(QStringLiteral("getState"));
    co_return std::optional<WizardState>(state);
}

QCoro::Task<bool> FakeWizardApi::saveStep(WizardStep step, WizardStageAnswers data)
{
    saves.append({step, data});
    co_await gate(QStringLiteral("saveStep"));
    co_return bool(saveResult);
}

QCoro::Task<std::optional<WizardCheckAgeResult>> FakeWizardApi::checkAge(QDate birthDate)
{
    ageChecks.append(birthDate);
    co_await gate(QStringLiteral("checkAge"));
    co_return std::optional<WizardCheckAgeResult>(ageResult);
}

QCoro::Task<std::optional<WizardStatusProbe>> FakeWizardApi::checkUserStatus()
{
    std::optional<WizardStatusProbe> answer = probeQueue.isEmpty() ? probe : probeQueue.takeFirst();
    co_await gate(QStringLiteral("checkUserStatus"));
    co_return answer;
}

QCoro::Task<WizardFinalizeOutcome> FakeWizardApi::finalize()
{
    co_await gate(QStringLiteral("finalize"));
    co_return WizardFinalizeOutcome(finalizeOutcome);
}

QCoro::Task<bool> FakeWizardApi::withdrawRequest()
{
    co_await gate(QStringLiteral("withdrawRequest"));
    co_return bool(withdrawResult);
}

QCoro::Task<WizardLeistungsbescheidUploadResult> FakeWizardApi::uploadLeistungsbescheid(QString,
                                                                                        QString)
{
    co_await gate(QStringLiteral("upload"));
    co_return WizardLeistungsbescheidUploadResult(uploadResult);
}

QCoro::Task<std::optional<QList<WizardBescheidFile>>> FakeWizardApi::deleteLeistungsbescheid(qint64)
{
    co_await gate(QStringLiteral("delete"));
    co_return std::optional<QList<WizardBescheidFile>>(deleteResult);
}

QCoro::Task<ServiceAnswer<bool>> FakeWizardApi::isDeviceBlocked()
{
    co_await gate(QStringLiteral("isDeviceBlocked"));
    if (blockCheckFails)
        co_return ServiceAnswer<bool>(ServiceFailure::fromException(std::make_exception_ptr(
            PreferencesError(QStringLiteral("the preferences store cannot be read")))));
    co_return ServiceAnswer<bool>(blocked);
}

QCoro::Task<ServiceAnswer<std::optional<QDateTime>>> FakeWizardApi::deviceBlockedUntil()
{
    co_await gate(QStringLiteral("deviceBlockedUntil"));
    co_return ServiceAnswer<std::optional<QDateTime>>(blockedUntil);
}

QCoro::Task<bool> FakeWizardApi::resetLocal()
{
    co_await gate(QStringLiteral("resetLocal"));
    co_return resetLocalResult;
}
