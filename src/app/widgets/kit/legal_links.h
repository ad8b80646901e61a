#pragma once

#include <QString>
#include <QUrl>

#include <span>

class AppLocalizations;

// The association's legal pages that the footers link to. The welcome and sign-in pages show
// three of them with labels in the interface language; the dashboard's legal footer shows all
// five with their German names, the same in every language.
struct LegalLink
{
    const char *path;        // under the association's web domain
    const char *germanLabel; // the legal footer's label
    // The catalogue's label, for the pages' footers; null for the footer-only pages.
    QString (AppLocalizations::*label)() const;

    // "https://" + the web domain of the settings + the path.
    QUrl url() const;
    // The catalogue's label when there is one and a catalogue, else the German one.
    QString labelIn(const AppLocalizations *texts) const;

    // Imprint, privacy, statutes: the welcome and sign-in pages' footers.
    static std::span<const LegalLink> pageFooter();
    // Imprint, privacy, withdrawal, cancellation, statutes: the legal footer.
    static std::span<const LegalLink> legalFooter();
};
