#include "widgets/kit/legal_links.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/in_app_browser.h"

namespace {

constexpr LegalLink kImprint{"/impressum", "Impressum", &AppLocalizations::imprint};
constexpr LegalLink kPrivacy{"/datenschutz", "Datenschutz", &AppLocalizations::privacy};
constexpr LegalLink kStatutes{"/satzungzevro/", "Satzung", &AppLocalizations::statutes};
constexpr LegalLink kWithdrawal{"/widerrufsrecht", "Widerrufsrecht", nullptr};
constexpr LegalLink kCancellation{"/kundigung", "Kundigung", nullptr};

constexpr LegalLink kPageFooter[] = {kImprint, kPrivacy, kStatutes};
constexpr LegalLink kLegalFooter[] = {kImprint, kPrivacy, kWithdrawal, kCancellation, kStatutes};

} // namespace

QUrl LegalLink::url() const
{
    return InAppBrowser::associationPage(QString::fromLatin1(path));
}

QString LegalLink::labelIn(const AppLocalizations *texts) const
{
    if (label && texts)
        return (texts->*label)();
    return QString::fromUtf8(germanLabel);
}

std::span<const LegalLink> LegalLink::pageFooter()
{
    return kPageFooter;
}

std::span<const LegalLink> LegalLink::legalFooter()
{
    return kLegalFooter;
}
