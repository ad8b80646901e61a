#include "services/language_service.h"

LanguageService &LanguageService::instance()
{
    static auto *service = new LanguageService();
    return *service;
}

QCoro::Task<> LanguageService::load()
{
    // Nothing is stored yet: the language page asks on every start.
    co_return;
}

QCoro::Task<> LanguageService::setLanguage(const QString &code)
{
    const QString lower = code.toLower();
    m_saved = lower;
    if (lower != m_current) {
        m_current = lower;
        Q_EMIT localeChanged(lower);
    }
    co_return;
}
