#pragma once

#include <QColor>
#include <QString>

// How an attachment is shown by its file type: the part of its name after the last "."
// (compared in lower case; a name without a dot as a whole) picks the icon and its colour.
struct TicketFileType
{
    // A Material icon name.
    QString icon;
    QColor color;
    // The extension as the row shows it, in upper case ("PDF", "GZ", "README").
    QString extensionText;

    static TicketFileType of(const QString &fileName);
};
