#pragma once

#include <QString>

// One uploaded benefits notice of the application.
struct WizardBescheidFile
{
    qint64 id = 0;
    // Empty when the server names none.
    QString fileName;

    bool operator==(const WizardBescheidFile &other) const = default;
};
