#pragma once

#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QString>

class QWidget;

// Shows a file the app has just saved (a downloaded document, a chat attachment) on the
// navigator of `context`: PDFs and images on the app's own viewer page, which opens at once;
// passive documents with the system's program for them; anything else is only shown in its
// folder. `filename` is the name to show and decides the viewer, whatever the file on disk is
// called. A launch that fails tells the user with a red snackbar. The real one is the app's
// wiring (FileViewer::open), which installs itself, so widgets never include the page.
class FileViewing
{
public:
    virtual ~FileViewing() = default;

    // May throw (`context` gone or not on a navigator, a missing launcher facility); open()
    // keeps it in.
    virtual QCoro::Task<> viewFile(QWidget *context, QString file, QString filename) = 0;

    // Through the stand-in or the installed viewer. Never throws: a failure (no viewer
    // installed, or what the viewer threw) is answered, for the caller's console line.
    static QCoro::Task<ServiceAnswer<void>> open(QWidget *context, QString file, QString filename);
};
