#pragma once

#include <QByteArray>
#include <QString>

class FakeBackend;
struct RecordedRequest;

// The support tickets of the demo members (DemoMembers): the ticket list, each ticket's
// comments, attachments and translation, replies, uploads and the browser's download address.
// Replies and uploads are kept for the life of the backend, so a reloaded ticket shows them.
// A request whose bearer token is not the member's own demo token is refused with 401.
class DemoTickets
{
public:
    static void install(FakeBackend &backend);

    // The parts of a multipart/form-data body as the upload route reads them.
    struct UploadedFile
    {
        QString ticketId;
        QString filename;
        QByteArray bytes;
    };
    static UploadedFile readUpload(const RecordedRequest &request);
};
