#include "support/fake_app_version.h"

#include <stdexcept>

QCoro::Task<QString> FakeAppVersion::version()
{
    if (fail)
        throw std::runtime_error("no package information");
    const QString answer = text;
    co_return answer;
}
