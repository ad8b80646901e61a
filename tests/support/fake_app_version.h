#pragma once

#include "services/platform/app_version.h"

// An app version the test sets, or a failure.
class FakeAppVersion : public AppVersion
{
public:
    QCoro::Task<QString> version() override;

    QString text = QStringLiteral("1.4.2");
    bool fail = false;
};
