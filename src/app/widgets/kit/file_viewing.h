#pragma once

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

    virtual QCoro::Task<> viewFile(QWidget *context, QString file, QString filename) = 0;

    // Through the stand-in or the installed viewer. Throws std::runtime_error when `context` is
    // gone or not on a navigator, or when no viewer is installed; a missing launcher facility
    // throws FacilityMissingError.
    static QCoro::Task<> open(QWidget *context, QString file, QString filename);
};
