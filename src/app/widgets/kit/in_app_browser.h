#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// Opens one of the association's pages inside the app (the legal pages of the footers), on
// the navigator of `context`, with `title` in the page's bar. The real one is the app's wiring
// (the web view page), which installs itself, so the kit never includes a page.
class InAppBrowser
{
public:
    virtual ~InAppBrowser() = default;

    virtual void openPage(QWidget *context, const QString &title, const QUrl &url) = 0;

    // Through the stand-in or the installed browser; without one the request is dropped with
    // a log line.
    static void open(QWidget *context, const QString &title, const QUrl &url);

    // "https://" + the association's web domain + path.
    static QUrl associationPage(const QString &path);
};
