#pragma once

#include "services/platform/launcher.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// A launcher that can open links of the schemes it is given and records what it opened; with
// `launchFailure` set, a launch throws that text instead.
class FakeLauncher : public Launcher
{
public:
    QCoro::Task<bool> canLaunch(QUrl url) override;
    QCoro::Task<bool> launch(QUrl url) override;

    QStringList launchableSchemes;
    QList<QUrl> asked;
    QList<QUrl> launched;
    QString launchFailure;
};
