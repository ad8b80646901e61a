#include "app/mitglied_app.h"

#include "l10n/localization_scope.h"
#include "screens/onboarding/language_selection_screen.h"
#include "screens/onboarding/welcome_screen.h"
#include "services/core/language_service.h"
#include "utils/first_paint_probe.h"
#include "widgets/kit/language_switch.h"
#include "widgets/kit/navigator.h"
#include "widgets/onboarding/flag_image_cache.h"
#include "widgets/security/network_security_banner.h"

#include <QVBoxLayout>

MitgliedApp::MitgliedApp(QWidget *parent)
    : QWidget(parent)
    , m_languageChosen(LanguageService::instance().savedCode().has_value())
{
    setObjectName(QStringLiteral("MitgliedApp"));
    // The catalogue sits above everything the user sees: the current language's table is in
    // place before the first page reads a text, and follows every change of the language.
    // Open pages and dialogs then retranslate in place (and turn right to left for Arabic).
    const auto follow = [](const QString &code) {
        LocalizationScope::instance().install(code);
        LanguageSwitch::instance().apply(code);
    };
    follow(LanguageService::instance().currentCode());
    connect(&LanguageService::instance(), &LanguageService::localeChanged, this, follow);
    setWindowTitle(QString::fromUtf8(appTitle));
    // The root is opaque in the app's palette: the window's own dark colour is only what shows
    // while the app starts, before the root is installed.
    setAutoFillBackground(true);
    m_navigator = new Navigator();
    m_banner = new NetworkSecurityBanner(m_navigator, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_banner);
    showFirstPage();
}

void MitgliedApp::showFirstPage()
{
    QWidget *page = nullptr;
    if (m_languageChosen) {
        FlagImageCache::clear();
        page = new WelcomeScreen();
    } else
        page = new LanguageSelectionScreen([this] { onLanguageChosen(); }, false);
    FirstPaintProbe::watch(page);
    m_navigator->replaceAll(page);
}

void MitgliedApp::onLanguageChosen()
{
    if (m_languageChosen)
        return;
    m_languageChosen = true;
    showFirstPage();
}
