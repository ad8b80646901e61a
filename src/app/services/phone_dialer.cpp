#include "services/phone_dialer.h"

#include "services/logger_service.h"

namespace {
PhoneDialer::Opener &phoneDialerOpener()
{
    static PhoneDialer::Opener opener;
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
