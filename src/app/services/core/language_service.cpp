#include "services/core/language_service.h"

#include "services/core/app_language.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "utils/console.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

LanguageService &LanguageService::instance()
{
    static auto *service = new LanguageService();
    static const bool held = ServiceHolder::enter(QStringLiteral("LanguageService"), {},
                                                  [] { instance().resetForTests(); });
    Q_UNUSED(held);
    return *service;
}

void LanguageService::apply(const QString &code)
{
    m_saved = code;
    if (code != m_current) {
        m_current = code;
        Q_EMIT localeChanged(code);
    }
}

QCoro::Task<> LanguageService::load()
{
    if (m_loaded)
        co_return;
    m_loaded = true;
    try {
        auto preferences = PlatformRegistry::instance().get<PreferencesStore>();
        const auto stored = co_await preferences->getString(PreferenceKeys::appLocale);
        // Anything but one of the 28 (a typo, an older build's code, garbage) leaves German.
        if (stored) {
            if (const AppLanguage *language = AppLanguage::find(*stored))
                apply(language->code());
        }
    } catch (...) {
        Console::line("LanguageService",
                      QStringLiteral("load failed: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<> LanguageService::setLanguage(QString code)
{
    const AppLanguage *language = AppLanguage::find(code);
    // Stored as the table spells it, so a later load and every comparison see lower case.
    const QString chosen = language ? language->code() : QStringLiteral("de");
    apply(chosen);
    try {
        auto preferences = PlatformRegistry::instance().get<PreferencesStore>();
        co_await preferences->setString(PreferenceKeys::appLocale, chosen);
    } catch (...) {
        Console::line("LanguageService",
                      QStringLiteral("save failed: ") + exceptionText(std::current_exception()));
    }
}

void LanguageService::resetForTests()
{
    m_saved.reset();
    m_loaded = false;
    m_current = QStringLiteral("de");
}
