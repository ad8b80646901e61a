#pragma once

#include "utils/exported.h"

#include <QApplication>

#include <exception>
#include <functional>

// The Qt application object of the client. It catches exceptions that escape an event handler
// (painting, layout, input, timers) and hands them to the app's error handler, so one faulty
// handler never takes the whole program down.
class KALVORO_EXPORT MitgliedApplication : public QApplication
{
    Q_OBJECT
public:
    // Receives the exception, the receiver's class name and the event's type.
    using ErrorHandler =
        std::function<void(std::exception_ptr error, const QString &receiver, int eventType)>;

    MitgliedApplication(int &argc, char **argv);

    static void setErrorHandler(ErrorHandler handler);

    bool notify(QObject *receiver, QEvent *event) override;
};
