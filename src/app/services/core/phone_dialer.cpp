#include "services/core/phone_dialer.h"

#include "services/core/logger_service.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"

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
    const auto launcher = PlatformRegistry::instance().find<Launcher>();
    if (!launcher) {
        LoggerService::instance().warning(QStringLiteral("No launcher for telephone links"),
                                          QStringLiteral("LOGIN"));
        co_return;
    }
    try {
        // Named results: GCC 12 miscompiles a co_await inside a negated condition.
        const bool canLaunch = co_await launcher->canLaunch(link);
        if (canLaunch)
            co_await launcher->launch(link);
    } catch (const std::exception &error) {
        // The call action has no error of its own: a link that cannot be opened is dropped.
        LoggerService::instance().warning(QStringLiteral("Telephone link failed: ")
                                              + QString::fromUtf8(error.what()),
                                          QStringLiteral("LOGIN"));
    }
}
