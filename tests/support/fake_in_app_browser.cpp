#include "support/fake_in_app_browser.h"

#include "utils/swappable.h"

FakeInAppBrowser::FakeInAppBrowser()
{
    Swappable::putStandIn<InAppBrowser>(*this);
}

FakeInAppBrowser::~FakeInAppBrowser()
{
    Swappable::endStandIn<InAppBrowser>(*this);
}

void FakeInAppBrowser::openPage(QWidget *, const QString &title, const QUrl &url)
{
    opened.append({title, url});
}
