#pragma once

#include <QString>

// What the application status page is opened with: the member number the server reserved,
// whether the applicant is a minor, and the server's message (empty when it sent none).
struct WizardFinalizeResult
{
    QString mitgliedernummer;
    bool isMinor = false;
    QString message;
};
