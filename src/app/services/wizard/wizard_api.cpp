#include "services/wizard/wizard_api.h"

#include "services/core/logger_service.h"
#include "services/wizard/wizard_service.h"
#include "utils/exception_text.h"

namespace {

QCoro::Task<bool> wizardApiResetLocal()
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

} // namespace

WizardApi WizardApi::service()
{
    WizardApi api;
    api.start = [] { return WizardService::instance().start(); };
    api.getState = [] { return WizardService::instance().getState(); };
    api.saveStep = [](WizardStep step, Json data) {
        return WizardService::instance().saveStep(step, std::move(data));
    };
    api.checkAge = [](QDate birthDate) { return WizardService::instance().checkAge(birthDate); };
    api.checkUserStatus = [] { return WizardService::instance().checkUserStatus(); };
    api.finalize = [] { return WizardService::instance().finalize(); };
    api.withdrawRequest = [] { return WizardService::instance().withdrawRequest(); };
    api.uploadLeistungsbescheid = [](QString path, QString category) {
        return WizardService::instance().uploadLeistungsbescheid(std::move(path),
                                                                 std::move(category));
    };
    api.deleteLeistungsbescheid = [](qint64 fileId) {
        return WizardService::instance().deleteLeistungsbescheid(fileId);
    };
    api.isDeviceBlocked = [] { return WizardService::instance().isDeviceBlocked(); };
    api.deviceBlockedUntil = [] { return WizardService::instance().deviceBlockedUntil(); };
    api.resetLocal = [] { return wizardApiResetLocal(); };
    api.mitgliedernummer = [] { return WizardService::instance().mitgliedernummer(); };
    return api;
}

WizardApi &WizardApi::instance()
{
    static WizardApi api = service();
    return api;
}
