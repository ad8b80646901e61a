#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Opens one of the association's pages inside the app (the legal pages of the footers), on
// the navigator of `context`, with `title` in the page's bar.
class InAppBrowser
{
public:
    using Opener = std::function<void(QWidget *context, const QString &title, const QUrl &url)>;

    static void open(QWidget *context, const QString &title, const QUrl &url);
    // Replaces the in-app web view that shows the address (tests); an empty opener drops
    // requests with a log line.
    static void setOpener(Opener opener);

    // "https://" + the association's web domain + path.
    static QUrl associationPage(const QString &path);
};
