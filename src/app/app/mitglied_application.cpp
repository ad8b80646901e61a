#include "app/mitglied_application.h"
#include "services/core/platform_identity.h"
#include "utils/log_categories.h"
#include "widgets/kit/accessible_control.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QEvent>
#include <QMetaObject>

namespace {

// Screen readers announce the application by its name; Qt gives them the program's file name,
// which the desktop notices keep using. They hear the app's title instead.
class MitgliedAccessibleApplication : public QAccessibleApplication
{
public:
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return QString::fromUtf8(PlatformIdentity::appTitle);
        return QAccessibleApplication::text(kind);
    }
};

QAccessibleInterface *mitgliedApplicationAccessible(const QString &, QObject *object)
{
    if (object && object == QCoreApplication::instance())
        return new MitgliedAccessibleApplication();
    return nullptr;
}
MitgliedApplication::ErrorHandler &errorHandler()
{
    static MitgliedApplication::ErrorHandler handler;
    return handler;
}
} // namespace

MitgliedApplication::MitgliedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    QAccessible::installFactory(&mitgliedApplicationAccessible);
    AccessibleControl::install();
}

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
