#include "widgets/tickets/ticket_file_type.h"

TicketFileType TicketFileType::of(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? fileName : fileName.mid(dot + 1);
    const QString lower = extension.toLower();
    TicketFileType type;
    type.extensionText = extension.toUpper();
    if (lower == QLatin1String("pdf")) {
        type.icon = QStringLiteral("picture_as_pdf");
        type.color = QColor(0xF4, 0x43, 0x36);
    } else if (lower == QLatin1String("jpg") || lower == QLatin1String("jpeg")) {
        type.icon = QStringLiteral("image");
        type.color = QColor(0x21, 0x96, 0xF3);
    } else if (lower == QLatin1String("txt")) {
        type.icon = QStringLiteral("description");
        type.color = QColor(0x9E, 0x9E, 0x9E);
    } else if (lower == QLatin1String("zip")) {
        type.icon = QStringLiteral("folder_zip");
        type.color = QColor(0xFF, 0xA0, 0x00);
    } else {
        type.icon = QStringLiteral("insert_drive_file");
        type.color = QColor(0x75, 0x75, 0x75);
    }
    return type;
}
