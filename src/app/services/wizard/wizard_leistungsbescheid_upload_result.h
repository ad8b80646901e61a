#pragma once

#include "services/wizard/wizard_bescheid_file.h"

#include <QList>
#include <QString>

#include <optional>

// The outcome of a benefits-notice upload: after a success every notice of the application;
// after a failure the HTTP status (0 when no answer came) and the server's message, if any.
struct WizardLeistungsbescheidUploadResult
{
    bool ok = false;
    QList<WizardBescheidFile> files;
    std::optional<int> statusCode;
    std::optional<QString> message;

    static WizardLeistungsbescheidUploadResult success(QList<WizardBescheidFile> files)
    {
        return {true, std::move(files), std::nullopt, std::nullopt};
    }
    static WizardLeistungsbescheidUploadResult error(int statusCode, std::optional<QString> message)
    {
        return {false, {}, statusCode, std::move(message)};
    }
};
