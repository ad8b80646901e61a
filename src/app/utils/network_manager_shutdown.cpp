#include "utils/network_manager_shutdown.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

void deleteNetworkManagerAtQuit(QNetworkAccessManager *manager)
{
    // Deferred deletions still run after aboutToQuit, before exec() returns.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, manager, &QObject::deleteLater);
}
