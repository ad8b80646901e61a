#pragma once

#include "l10n/app_localizations.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringView>

#include <memory>

// The catalogue's place at the root of the app: holds the table of the current language that
// every page and dialog reads through AppLocalizations::of. The root installs a table at
// start-up and again whenever the language changes; pages listen to catalogueChanged to
// translate themselves again.
//
// A table, once made, stays alive until the process ends (there are at most 28, each a few
// bytes), so a pointer a page or a pending step took before a switch keeps giving the texts of
// the language it was taken in.
class LocalizationScope : public QObject
{
    Q_OBJECT
public:
    static LocalizationScope &instance();

    // The table of the current language; nullptr until the root installed one.
    const AppLocalizations *current() const { return m_current; }

    // Makes the table of the locale's language current and announces it. Installing the
    // language that is already current changes nothing and announces nothing. A locale without
    // a table is refused (false) and the current table stays.
    bool install(QStringView locale);
    // Removes the current table, so AppLocalizations::of gives nullptr (tests of the places
    // that carry on without a catalogue).
    void clear();

Q_SIGNALS:
    void catalogueChanged(const AppLocalizations *catalogue);

private:
    LocalizationScope() = default;

    QHash<QString, std::shared_ptr<const AppLocalizations>> m_tables;
    const AppLocalizations *m_current = nullptr;
};
