#include "support/scoped_catalogue.h"

#include "l10n/localization_scope.h"

ScopedCatalogue::ScopedCatalogue(const QString &locale)
{
    const AppLocalizations *current = LocalizationScope::instance().current();
    m_previous = current ? current->localeName() : QString();
    LocalizationScope::instance().install(locale);
}

ScopedCatalogue::~ScopedCatalogue()
{
    if (m_previous.isEmpty())
        LocalizationScope::instance().clear();
    else
        LocalizationScope::instance().install(m_previous);
}

const AppLocalizations *ScopedCatalogue::texts() const
{
    return LocalizationScope::instance().current();
}
