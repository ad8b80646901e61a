#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Opens one of the association's pages inside the app (the legal pages of the footers), on
// the navigator of `context`, with `title` in the page's bar. The app's wiring installs the
// opener (the web view page), so the kit never includes a page.
class InAppBrowser
{
public:
    using Opener = std::function<void(QWidget *context, const QString &title, const QUrl &url)>;

    static void open(QWidget *context, const QString &title, const QUrl &url);
    // Sets what shows the address; an empty opener drops requests with a log line.
    static void setOpener(Opener opener);

    // "https://" + the association's web domain + path.
    static QUrl associationPage(const QString &path);
};
