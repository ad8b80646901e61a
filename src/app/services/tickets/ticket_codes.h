#pragma once

#include <QColor>
#include <QString>

class AppLocalizations;

// The one table of ticket status and priority codes with their labels and colours, shown
// alike by the dashboard's ticket list and the ticket details page. Codes compare exactly; a
// code outside the table shows as itself, in grey.
class TicketCodes
{
public:
    // The status label in the catalogue's language ("Offen", "Erledigt", ...).
    static QString statusLabel(const QString &status, const AppLocalizations *texts);
    static QColor statusColor(const QString &status);

    // The priority label in the catalogue's language (the details page).
    static QString priorityLabel(const QString &priority, const AppLocalizations *texts);
    // The fixed German word the ticket list's badges show in every language.
    static QString priorityWord(const QString &priority);
    static QColor priorityColor(const QString &priority);

    // The colour of a code outside the tables.
    static constexpr QRgb unknownColor = 0xFF9E9E9E;
};
