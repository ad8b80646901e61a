#include "services/tickets/ticket_attachment.h"

#include "services/tickets/ticket_json.h"

namespace {

// `bytes` in units of `unit` with one decimal place, a half rounded up, in exact integers.
QString ticketAttachmentTenths(qint64 bytes, qint64 unit, const char *suffix)
{
    const qint64 tenths = (bytes * 10 + unit / 2) / unit;
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10)
           + QLatin1String(suffix);
}

} // namespace

QString TicketAttachment::filesizeDisplay() const
{
    constexpr qint64 kilo = 1024;
    constexpr qint64 mega = 1024 * 1024;
    if (filesize < kilo)
        return QString::number(filesize) + QLatin1Char('B');
    // Sizes beyond a petabyte would overflow the tenths; no upload is that large.
    const qint64 bytes = qMin<qint64>(filesize, qint64(1) << 50);
    if (bytes < mega)
        return ticketAttachmentTenths(bytes, kilo, "KB");
    return ticketAttachmentTenths(bytes, mega, "MB");
}

TicketAttachment TicketAttachment::fromJson(const nlohmann::ordered_json &json)
{
    TicketJson::requireObject(json, "an attachment");
    TicketAttachment attachment;
    attachment.id = TicketJson::wholeNumberOr(json, "id", 0);
    TicketJson::wholeNumber(json, "ticket_id");
    attachment.originalFilename = TicketJson::textOr(json, "original_filename");
    TicketJson::text(json, "stored_filename");
    attachment.filesize = TicketJson::wholeNumberOr(json, "filesize", 0);
    attachment.uploadedAt = TicketJson::dateTimeOrNow(json, "uploaded_at");
    return attachment;
}
