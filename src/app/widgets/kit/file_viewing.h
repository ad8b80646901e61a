#pragma once

#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

// Shows a file the app has just saved (a downloaded document, a chat attachment) on the
// navigator of `context`: PDFs and images on the app's own viewer page, which opens at once;
// passive documents with the system's program for them; anything else is only shown in its
// folder. `filename` is the name to show and decides the viewer, whatever the file on disk is
// called. A launch that fails tells the user with a red snackbar. The app's wiring installs
// the viewer (FileViewer::open), so widgets never include the page.
//
// Never throws: a failure (`context` gone or not on a navigator, no viewer installed, a missing
// launcher facility) is answered, for the caller's console line.
class FileViewing
{
public:
    // May throw; open() keeps it in.
    using Opener = std::function<QCoro::Task<>(QWidget *context, QString file, QString filename)>;

    static QCoro::Task<ServiceAnswer<void>> open(QWidget *context, QString file, QString filename);
    static void setOpener(Opener opener);
};
