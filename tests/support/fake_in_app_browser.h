#pragma once

#include "widgets/kit/in_app_browser.h"

#include <QList>
#include <QPair>

// Stands in for the in-app browser (InAppBrowser) while it lives and records what it was asked
// to open, title and address.
class FakeInAppBrowser : public InAppBrowser
{
public:
    FakeInAppBrowser();
    ~FakeInAppBrowser() override;

    void openPage(QWidget *context, const QString &title, const QUrl &url) override;

    QList<QPair<QString, QUrl>> opened;
};
