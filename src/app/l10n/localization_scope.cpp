#include "l10n/localization_scope.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_code.h"

LocalizationScope &LocalizationScope::instance()
{
    static auto *scope = new LocalizationScope();
    return *scope;
}

bool LocalizationScope::install(QStringView locale)
{
    if (!AppLocalizations::isSupported(locale))
        return false;
    const QString language = LocaleCode::languageOf(locale);
    auto it = m_tables.find(language);
    if (it == m_tables.end())
        it = m_tables.insert(language, lookupAppLocalizations(language));
    if (it->get() == m_current)
        return true;
    m_current = it->get();
    Q_EMIT catalogueChanged(m_current);
    return true;
}

void LocalizationScope::clear()
{
    if (!m_current)
        return;
    m_current = nullptr;
    Q_EMIT catalogueChanged(nullptr);
}
