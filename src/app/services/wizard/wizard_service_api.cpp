#include "services/wizard/wizard_service_api.h"

#include "services/core/logger_service.h"
#include "services/wizard/wizard_service.h"
#include "utils/exception_text.h"
#include "utils/swappable.h"

WizardApi &WizardApi::instance()
{
    static WizardServiceApi real;
    WizardApi *standIn = Swappable::standIn<WizardApi>();
    return standIn ? *standIn : real;
}

QCoro::Task<std::optional<WizardStartResult>> WizardServiceApi::start()
{
    return WizardService::instance().start();
}

QCoro::Task<std::optional<WizardState>> WizardServiceApi::getState()
{
    return WizardService::instance().getState();
}

QCoro::Task<bool> WizardServiceApi::saveStep(WizardStep step, WizardStageAnswers data)
{
    return WizardService::instance().saveStep(step, data.json());
}

QCoro::Task<std::optional<WizardCheckAgeResult>> WizardServiceApi::checkAge(QDate birthDate)
{
    return WizardService::instance().checkAge(birthDate);
}

QCoro::Task<std::optional<WizardStatusProbe>> WizardServiceApi::checkUserStatus()
{
    return WizardService::instance().checkUserStatus();
}

QCoro::Task<WizardFinalizeOutcome> WizardServiceApi::finalize()
{
    return WizardService::instance().finalize();
}

QCoro::Task<bool> WizardServiceApi::withdrawRequest()
{
    return WizardService::instance().withdrawRequest();
}

QCoro::Task<WizardLeistungsbescheidUploadResult>
WizardServiceApi::uploadLeistungsbescheid(QString path, QString category)
{
    return WizardService::instance().uploadLeistungsbescheid(std::move(path), std::move(category));
}

QCoro::Task<std::optional<QList<WizardBescheidFile>>>
WizardServiceApi::deleteLeistungsbescheid(qint64 fileId)
{
    return WizardService::instance().deleteLeistungsbescheid(fileId);
}

QCoro::Task<ServiceAnswer<bool>> WizardServiceApi::isDeviceBlocked()
{
    return serviceAnswerOf(WizardService::instance().isDeviceBlocked());
}

QCoro::Task<ServiceAnswer<std::optional<QDateTime>>> WizardServiceApi::deviceBlockedUntil()
{
    return serviceAnswerOf(WizardService::instance().deviceBlockedUntil());
}

QCoro::Task<bool> WizardServiceApi::resetLocal()
{
    try {
        co_await WizardService::instance().resetLocal();
        co_return true;
    } catch (...) {
        LoggerService::instance().error(
            QStringLiteral("wizard.resetLocal: the applicant id stays in the key store until its "
                           "next use: ")
                + exceptionText(std::current_exception()),
            QStringLiteral("WIZ"));
    }
    co_return false;
}

std::optional<QString> WizardServiceApi::mitgliedernummer()
{
    return WizardService::instance().mitgliedernummer();
}
