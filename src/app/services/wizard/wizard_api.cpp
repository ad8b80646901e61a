#include "services/wizard/wizard_api.h"

#include "services/wizard/wizard_service.h"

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
    api.resetLocal = [] { return WizardService::instance().resetLocal(); };
    api.mitgliedernummer = [] { return WizardService::instance().mitgliedernummer(); };
    return api;
}

WizardApi &WizardApi::instance()
{
    static WizardApi api = service();
    return api;
}
