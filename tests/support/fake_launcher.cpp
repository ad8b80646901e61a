#include "support/fake_launcher.h"

#include <stdexcept>

QCoro::Task<bool> FakeLauncher::canLaunch(QUrl url)
{
    asked.append(url);
    co_return launchableSchemes.contains(url.scheme());
}

QCoro::Task<bool> FakeLauncher::launch(QUrl url)
{
    if (!launchFailure.isEmpty())
        throw std::runtime_error(launchFailure.toStdString());
    if (!launchableSchemes.contains(url.scheme()))
        co_return false;
    launched.append(url);
    co_return true;
}
