#include "app/mitglied_application.h"
#include "utils/log_categories.h"

#include <QEvent>
#include <QMetaObject>

namespace {
MitgliedApplication::ErrorHandler &errorHandler()
{
    static MitgliedApplication::ErrorHandler handler;
    return handler;
}
} // namespace

MitgliedApplication::MitgliedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

void MitgliedApplication::setErrorHandler(ErrorHandler handler)
{
    errorHandler() = std::move(handler);
}

bool MitgliedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString receiverName = receiver
                                         ? QString::fromLatin1(receiver->metaObject()->className())
                                         : QStringLiteral("<none>");
        const int eventType = event ? static_cast<int>(event->type()) : 0;
        if (auto &handler = errorHandler()) {
            try {
                handler(std::current_exception(), receiverName, eventType);
            } catch (...) {
                qCCritical(lcApp, "the error handler failed");
            }
        } else {
            qCCritical(lcApp, "unhandled exception in an event handler");
        }
        return false;
    }
}
