#pragma once

#include <QCoroTask>
#include <QUrl>

// Hands links to the system's opener: web pages, files, telephone ("tel:") and text-message
// ("sms:") links. The link goes over as one argument, never through a shell; a file link
// ("file:///…", a file or a folder to show) as the file's path. Never throws: what goes wrong
// answers false, so a page may await it without a try.
class Launcher
{
public:
    static constexpr const char *kindName = "launcher";
    virtual ~Launcher() = default;

    // Whether the system has a program for links like this one (by its scheme).
    virtual QCoro::Task<bool> canLaunch(QUrl url) = 0;
    // Opens the link with the system's program for it; false when none could be started.
    virtual QCoro::Task<bool> launch(QUrl url) = 0;
};
