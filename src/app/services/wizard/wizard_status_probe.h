#pragma once

#include "services/wizard/wizard_stufe_status.h"

#include <QList>
#include <QString>

#include <optional>

// The answer of the registration status probe for this device's anonymous application.
struct WizardStatusProbe
{
    std::optional<QString> mitgliedernummer;
    // Set once a submitted application has a user record.
    std::optional<qint64> userId;
    // The applicant's account status ("neu", "waiting_for_parent_consent", "nicht_verifiziert").
    std::optional<QString> status;
    bool isActive = false;
    bool isMinor = false;
    QList<WizardStufeStatus> stufen;
};
