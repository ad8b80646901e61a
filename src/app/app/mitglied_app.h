#pragma once

#include "services/core/platform_identity.h"

#include <QWidget>

class Navigator;
class NetworkSecurityBanner;

// The root of everything the user sees: the navigator inside the network-security banner.
// It picks the first page once, when it is created: the welcome page when a language was
// saved before, else the language choice, which leads to the welcome page after a choice.
class MitgliedApp : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *appTitle = PlatformIdentity::appTitle;

    explicit MitgliedApp(QWidget *parent = nullptr);

    Navigator *navigator() const { return m_navigator; }
    bool languageChosen() const { return m_languageChosen; }

private:
    void showFirstPage();
    void onLanguageChosen();

    bool m_languageChosen = false;
    Navigator *m_navigator = nullptr;
    NetworkSecurityBanner *m_banner = nullptr;
};
