#include "services/core/phone_dialer.h"

#include "services/core/logger_service.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"

namespace {
// By default the system launcher opens the link, when it has a program for it.
QCoro::Task<bool> phoneDialerLaunch(QUrl link)
{
    auto launcher = PlatformRegistry::instance().find<Launcher>();
    if (!launcher)
        co_return false;
    // Named results: GCC 12 miscompiles a co_await inside a negated condition.
    const bool canLaunch = co_await launcher->canLaunch(link);
    if (!canLaunch)
        co_return false;
    const bool launched = co_await launcher->launch(link);
    co_return launched;
}

PhoneDialer::Opener &phoneDialerOpener()
{
    static PhoneDialer::Opener opener = phoneDialerLaunch;
    return opener;
}
} // namespace

QUrl PhoneDialer::telLink(const QString &phone)
{
    QUrl link;
    link.setScheme(QStringLiteral("tel"));
    link.setPath(phone.trimmed());
    return link;
}

QCoro::Task<> PhoneDialer::call(QString phone)
{
    const QUrl link = telLink(phone);
    const Opener opener = phoneDialerOpener();
    if (!opener) {
        LoggerService::instance().warning(QStringLiteral("No launcher for telephone links"),
                                          QStringLiteral("LOGIN"));
        co_return;
    }
    try {
        co_await opener(link);
    } catch (const std::exception &error) {
        // The call action has no error of its own: a link that cannot be opened is dropped.
        LoggerService::instance().warning(QStringLiteral("Telephone link failed: ")
                                              + QString::fromUtf8(error.what()),
                                          QStringLiteral("LOGIN"));
    }
}

void PhoneDialer::setOpener(Opener opener)
{
    phoneDialerOpener() = std::move(opener);
}
