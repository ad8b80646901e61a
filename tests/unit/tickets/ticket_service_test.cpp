/*
 * Runs the ticket service against a scripted backend and checks both directions: the bytes it
 * sends and what it makes of the answers. A test scripts an answer for a path, runs a call to its
 * end with runTask, then reads the recorded requests and the log lines. The calls return
 * optionals, so a refusal shows only as an empty result and a log line; that is why results and
 * log text are often checked together. Limits, token, device key and log are reached through
 * static functions or shared instances, so a test sets or clears them before the call that depends
 * on them.
 */
#include "ticket_backend_fixture.h"

#include <QFile>
#include <QTemporaryDir>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// The named header fields of a request, in the order they were sent.
QList<QPair<QByteArray, QByteArray>> ticketHeaders(const RecordedRequest &request,
                                                   const QList<QByteArray> &names)
{
    QList<QPair<QByteArray, QByteArray>> fields;
    // The request's fields drive the outer loop, so the result follows the sending order and not
    // the order of names. A field sent twice appears twice and an absent one is simply missing, so
    // one comparison with an expected list covers order, duplicates and gaps.
    for (const auto &field : request.headers) {
        for (const QByteArray &name : names) {
            // HTTP field names ignore case, so the search does too. The field is kept as it was
            // sent, though, so the later comparison with the expected list does depend on its
            // spelling.
            if (field.first.compare(name, Qt::CaseInsensitive) == 0)
                fields.append(field);
        }
    }
    return fields;
}

// Holds for the JSON calls only. The upload's Content-Type carries a boundary, so that request is
// checked with a shorter list of names.
const QList<QByteArray> ticketJsonHeaderNames = {"Authorization", "X-Device-Key", "Content-Type",
                                                 "User-Agent"};

// The two raw strings join into one JSON object. The tests send it with status 200 and with 201,
// since a write may be answered with either.
const QByteArray ticketCommentAnswer =
    R"({"success":true,"comment":{"id":9,"user_name":"Max","user_role":"mitglied",)"
    R"("comment":"Hallo","created_at":"2025-03-10 11:59:00"}})";

// The size is picked so that its display is exact: 2048 / 1024 gives the "2.0KB" expected further
// down.
const QByteArray ticketAttachmentAnswer =
    R"({"success":true,"attachment":{"id":7,"original_filename":"scan.pdf","filesize":2048}})";

} // namespace

// Adds a real file on disk to the backend fixture, because the upload reads its content from a
// path. The directory and the file disappear with the fixture object after each test.
class TicketServiceTest : public TicketBackendFixture
{
protected:
    void SetUp() override
    {
        TicketBackendFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the scan file.
        ASSERT_TRUE(dir.isValid());
        scanPath = dir.filePath(QStringLiteral("scan.pdf"));
        QFile file(scanPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, when the local QFile leaves SetUp. These 13 bytes
        // are on disk before a test starts, and the multipart check looks for exactly them.
        file.write("%PDF-1.4 scan");
    }

    QTemporaryDir dir;
    QString scanPath;
};

TEST_F(TicketServiceTest, EachCallSendsItsPathHeadersAndBody)
{
    // Empty lists are enough for success as long as the expected keys are there; an answer that
    // lacks "total" or "attachments" fails, as a later table shows.
    backend.setRoute("POST", listPath,
                     FakeResponse::json(R"({"success":true,"tickets":[],"total":0})"));
    backend.setRoute("POST", commentsPath,
                     FakeResponse::json(R"({"success":true,"comments":[],"attachments":[]})"));
    backend.setRoute("POST", addPath, FakeResponse::json(ticketCommentAnswer, 201));
    backend.setRoute("POST", uploadPath, FakeResponse::json(ticketAttachmentAnswer));

    // runTask returns once the call has ended, so the requests can be inspected afterwards.
    // Stopping at a failed call keeps the later checks from reporting its consequences.
    ASSERT_TRUE(runTask(service().getMyTickets(QStringLiteral("M12345"))));
    ASSERT_TRUE(runTask(service().getComments(QStringLiteral("M12345"), 42)));
    ASSERT_TRUE(
        runTask(service().addComment(QStringLiteral("Grüße \"x\""), QStringLiteral("M12345"), 42)));
    ASSERT_TRUE(runTask(service().uploadAttachment(scanPath, 42)));

    struct Expected
    {
        const char *path;
        QByteArray body;
    };
    // Bodies are compared byte by byte, so key order and the absence of spaces count as well as
    // the values. The internal flag is the number 0, not false.
    const QList<Expected> calls = {
        {listPath, R"({"mitgliedernummer":"M12345"})"},
        {commentsPath, R"({"mitgliedernummer":"M12345","ticket_id":42})"},
        {addPath, QByteArray(R"({"mitgliedernummer":"M12345","ticket_id":42,"comment":"Grüße )"
                             R"(\"x\"","is_internal":0})")},
    };
    for (const Expected &call : calls) {
        SCOPED_TRACE(call.path);
        const QList<RecordedRequest> sent = requestsTo(call.path);
        // Guards the index below and also shows that the call was not sent twice.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_EQ(sent[0].body, call.body);
        const QList<QPair<QByteArray, QByteArray>> expectedHeaders = {
            {"Authorization", "Bearer at-1"},
            {"X-Device-Key", "dk-4711"},
            {"Content-Type", "application/json"},
            {"User-Agent", "KALVORO-Mitglieder-macos/1.0"}};
        EXPECT_EQ(ticketHeaders(sent[0], ticketJsonHeaderNames), expectedHeaders);
    }

    const QList<RecordedRequest> uploads = requestsTo(uploadPath);
    ASSERT_EQ(uploads.size(), 1);
    const RecordedRequest &upload = uploads[0];
    EXPECT_EQ(upload.method, "POST");
    // The upload is expected to name a different user agent than the JSON calls, so it needs its
    // own list. A shared helper for all four calls would have to keep that difference.
    const QList<QPair<QByteArray, QByteArray>> uploadHeaders = {
        {"Authorization", "Bearer at-1"},
        {"X-Device-Key", "dk-4711"},
        {"User-Agent", "KALVORO-Mitglieder-Android/1.0"}};
    EXPECT_EQ(ticketHeaders(upload, {"Authorization", "X-Device-Key", "User-Agent"}),
              uploadHeaders);
    // Only the fixed start is compared; the boundary that follows is left open.
    EXPECT_TRUE(upload.header("Content-Type").startsWith("multipart/form-data; boundary="));
    // A part is its header lines, an empty line, the value and a line break. Including the closing
    // "\r\n" shows that nothing follows the 42.
    EXPECT_TRUE(upload.body.contains("Content-Disposition: form-data; name=\"ticket_id\"\r\n\r\n"
                                     "42\r\n"));
    // With both ends of the content matched, the file has to arrive unchanged, with no added bytes
    // and no transfer encoding. The contains checks leave the order of the two parts open.
    EXPECT_TRUE(upload.body.contains("Content-Disposition: form-data; name=\"file\"; "
                                     "filename=\"scan.pdf\"\r\n"
                                     "Content-Type: application/octet-stream\r\n\r\n"
                                     "%PDF-1.4 scan\r\n"));
}

TEST_F(TicketServiceTest, WithoutATokenNothingIsSent)
{
    // Takes away the token the fixture provides, so each of the four calls has to stop before it
    // reaches the network.
    ApiService::resetForTests();
    EXPECT_FALSE(runTask(service().getMyTickets(QStringLiteral("M12345"))));
    EXPECT_FALSE(runTask(service().getComments(QStringLiteral("M12345"), 42)));
    EXPECT_FALSE(runTask(service().addComment(QStringLiteral("x"), QStringLiteral("M12345"), 42)));
    EXPECT_FALSE(runTask(service().uploadAttachment(scanPath, 42)));
    // Looks at the requests to every path, not just the ticket ones.
    EXPECT_TRUE(backend.requests().isEmpty());
    // The whole log is compared: one line per call, in call order. A call that went on after the
    // missing token and logged again would break the match.
    EXPECT_EQ(logLines(), (QStringList{"TicketService.getMyTickets: No token",
                                       "TicketService.getComments: No token",
                                       "TicketService.addComment: No token",
                                       "TicketService.uploadAttachment: No token"}));
    // Building the address needs neither token nor request, so it still works here, and it leaves
    // no log line.
    EXPECT_EQ(service().getAttachmentDownloadUrl(7),
              QStringLiteral("https://") + backend.hostAndPort()
                  + QStringLiteral("/api/tickets/download.php?attachment_id=7"));
}

TEST_F(TicketServiceTest, WithoutADeviceKeyTheKeyFieldIsSentEmpty)
{
    // Only the device key is gone while the token stays. The call must therefore go out and
    // succeed, unlike one without a token.
    DeviceKeyService::instance().setDeviceKeyForTests(std::nullopt);
    backend.setRoute("POST", listPath,
                     FakeResponse::json(R"({"success":true,"tickets":[],"total":0})"));
    ASSERT_TRUE(runTask(service().getMyTickets(QStringLiteral("M12345"))));
    // If nothing was sent, value(0) gives a default request instead of reading past the end, and
    // the checks below fail in an orderly way.
    const RecordedRequest sent = requestsTo(listPath).value(0);
    // Both checks are needed: the first tells an empty field from an absent one, the second shows
    // that no placeholder is sent.
    EXPECT_TRUE(sent.hasHeader("X-Device-Key"));
    EXPECT_EQ(sent.header("X-Device-Key"), QByteArray());
}

TEST_F(TicketServiceTest, TheAcceptanceRuleWantsItsStatusAndTheBooleanTrue)
{
    using Call = TicketService::Call;
    struct Case
    {
        Call call;
        int status;
        const char *answer;
        bool accepted;
    };
    // A read accepts 200 only, a write 200 or 201, and other 2xx codes do not count. The body must
    // be an object whose "success" is the JSON boolean true, so 1, "true", null, a missing key and
    // an array are all refused. With {"success":true} and 201, for example, a write passes and a
    // read does not.
    const QList<Case> cases = {
        {Call::Read, 200, R"({"success":true})", true},
        {Call::Read, 201, R"({"success":true})", false},
        {Call::Write, 200, R"({"success":true})", true},
        {Call::Write, 201, R"({"success":true})", true},
        {Call::Write, 202, R"({"success":true})", false},
        {Call::Write, 204, R"({"success":true})", false},
        {Call::Read, 500, R"({"success":true})", false},
        {Call::Read, 401, R"({"success":true})", false},
        {Call::Read, 200, R"({"success":1})", false},
        {Call::Write, 201, R"({"success":"true"})", false},
        {Call::Read, 200, R"({"success":false})", false},
        {Call::Read, 200, R"({"success":null})", false},
        {Call::Read, 200, R"({})", false},
        {Call::Read, 200, R"([true])", false},
    };
    for (const Case &c : cases) {
        // The rule is called directly, without a backend. Json::parse throws on malformed text, so
        // the answers in the table have to be valid JSON.
        EXPECT_EQ(TicketService::isAccepted(c.call, c.status, Json::parse(c.answer)), c.accepted)
            << (c.call == Call::Read ? "read " : "write ") << c.status << ' ' << c.answer;
    }
}

TEST_F(TicketServiceTest, AnswersBecomeRecordsOnlyWhenAccepted)
{
    struct Case
    {
        const char *name;
        const char *path;
        FakeResponse answer;
        bool result;
        // The log line the call leaves.
        QString line;
    };
    const QByteArray list = R"({"success":true,"tickets":[{"id":1}],"total":1})";
    const QByteArray comments = R"({"success":true,"comments":[],"attachments":[]})";
    // The rows show three outcomes. An accepted answer gives a result and a line with status and
    // body; a refused one gives the same kind of line without a result; one that cannot be parsed
    // or lacks a needed key ends in an "error: " line. The status counts before the parsing: the
    // HTML page with 500 logs its body, while the one with 200 logs an error. A null comment is
    // refused quietly, a text in its place is an error.
    const QList<Case> cases = {
        {"list", listPath, FakeResponse::json(list), true,
         "TicketService.getMyTickets: 200 - " + QString::fromUtf8(list)},
        {"list answered 201", listPath, FakeResponse::json(list, 201), false,
         "TicketService.getMyTickets: 201 - " + QString::fromUtf8(list)},
        {"list without total", listPath, FakeResponse::json(R"({"success":true,"tickets":[]})"),
         false, "TicketService.getMyTickets error: "},
        {"list refused", listPath, FakeResponse::json(R"({"success":false,"message":"Nein"})"),
         false, R"(TicketService.getMyTickets: 200 - {"success":false,"message":"Nein"})"},
        {"list as 401", listPath, FakeResponse::json(R"({"success":false})", 401), false,
         R"(TicketService.getMyTickets: 401 - {"success":false})"},
        {"list not JSON", listPath, FakeResponse::json("<html>Wartung</html>"), false,
         "TicketService.getMyTickets error: "},
        {"list not JSON with status 500", listPath, FakeResponse::json("<html>Fehler</html>", 500),
         false, "TicketService.getMyTickets: 500 - <html>Fehler</html>"},
        {"list dropped", listPath,
         [] {
             // The flag is set on a finished object, so a lambda builds the row in place.
             FakeResponse dropped;
             dropped.drop = true;
             return dropped;
         }(),
         false, "TicketService.getMyTickets error: "},
        {"comments", commentsPath, FakeResponse::json(comments), true,
         "TicketService.getComments: 200 - " + QString::fromUtf8(comments)},
        {"comments answered 201", commentsPath, FakeResponse::json(comments, 201), false,
         "TicketService.getComments: 201 - " + QString::fromUtf8(comments)},
        {"comments without attachments", commentsPath,
         FakeResponse::json(R"({"success":true,"comments":[]})"), false,
         "TicketService.getComments error: "},
        {"comment added with 200", addPath, FakeResponse::json(ticketCommentAnswer), true,
         "TicketService.addComment: 200 - " + QString::fromUtf8(ticketCommentAnswer)},
        {"comment added with 201", addPath, FakeResponse::json(ticketCommentAnswer, 201), true,
         "TicketService.addComment: 201 - " + QString::fromUtf8(ticketCommentAnswer)},
        {"comment null", addPath, FakeResponse::json(R"({"success":true,"comment":null})"), false,
         R"(TicketService.addComment: 200 - {"success":true,"comment":null})"},
        {"comment a text", addPath, FakeResponse::json(R"({"success":true,"comment":"ok"})"), false,
         "TicketService.addComment error: "},
        {"comment refused", addPath,
         FakeResponse::json(R"({"success":false,"comment":{"id":1}})", 201), false,
         R"(TicketService.addComment: 201 - {"success":false,"comment":{"id":1}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a call that logs nothing would be measured against the previous row's last
        // line.
        LoggerService::instance().resetForTests();
        // A queued answer serves a single request, so each row queues one and makes one call.
        backend.enqueue("POST", QString::fromLatin1(c.path), c.answer);
        bool result = false;
        // The paths are C strings; wrapping them compares the text, where a bare == would compare
        // addresses.
        if (QLatin1String(c.path) == QLatin1String(listPath))
            result = runTask(service().getMyTickets(QStringLiteral("M12345"))).has_value();
        else if (QLatin1String(c.path) == QLatin1String(commentsPath))
            result = runTask(service().getComments(QStringLiteral("M12345"), 42)).has_value();
        else
            result =
                runTask(service().addComment(QStringLiteral("Hallo"), QStringLiteral("M12345"), 42))
                    .has_value();
        EXPECT_EQ(result, c.result);
        const QStringList lines = logLines();
        // last() must not be called on an empty list.
        ASSERT_FALSE(lines.isEmpty());
        // Only the start is compared, so the error rows can end at "error: " and leave the wording
        // of the cause open.
        EXPECT_TRUE(lines.last().startsWith(c.line)) << lines.last().toStdString();
    }
}

TEST_F(TicketServiceTest, AnAddedCommentIsTheStoredOne)
{
    backend.setRoute("POST", addPath, FakeResponse::json(ticketCommentAnswer, 201));
    const std::optional<TicketComment> comment =
        runTask(service().addComment(QStringLiteral("Hallo"), QStringLiteral("M12345"), 42));
    ASSERT_TRUE(comment);
    // The id and the user name are not among the call's arguments, so they can only come from the
    // answer.
    EXPECT_EQ(comment->id, 9);
    EXPECT_EQ(comment->userName, QStringLiteral("Max"));
    EXPECT_EQ(comment->comment, QStringLiteral("Hallo"));
}

TEST_F(TicketServiceTest, UploadsSucceedOnlyWithTheStoredAttachment)
{
    struct Case
    {
        const char *name;
        FakeResponse answer;
        bool result;
        QString line;
    };
    FakeResponse dropped;
    dropped.drop = true;
    // Uploads log the status but not the body, so "refused" leaves the same line as a success and
    // only the result tells them apart. A 201 without the attachment also fails with a plain
    // status line, where a list without "total" logs an error. The 413 row carries a complete
    // attachment to show that the status alone is enough to refuse it.
    const QList<Case> cases = {
        {"200", FakeResponse::json(ticketAttachmentAnswer), true,
         "TicketService.uploadAttachment: 200"},
        {"201", FakeResponse::json(ticketAttachmentAnswer, 201), true,
         "TicketService.uploadAttachment: 201"},
        {"refused", FakeResponse::json(R"({"success":false,"message":"Zu groß"})", 200), false,
         "TicketService.uploadAttachment: 200"},
        {"413", FakeResponse::json(ticketAttachmentAnswer, 413), false,
         "TicketService.uploadAttachment: 413"},
        {"without the attachment", FakeResponse::json(R"({"success":true})", 201), false,
         "TicketService.uploadAttachment: 201"},
        {"not JSON", FakeResponse::json("OK", 201), false,
         "TicketService.uploadAttachment error: "},
        {"no answer", dropped, false, "TicketService.uploadAttachment error: "},
    };
    // Every request beyond the scripted ones finds no answer (also a repeat of a dropped one).
    backend.setRoute("POST", uploadPath, dropped);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoggerService::instance().resetForTests();
        // The dropped row queues nothing and falls through to the standing route, so a repeated
        // request meets the same silence.
        if (!c.answer.drop)
            backend.enqueue("POST", QString::fromLatin1(uploadPath), c.answer);
        const std::optional<TicketAttachment> attachment =
            runTask(service().uploadAttachment(scanPath, 42));
        EXPECT_EQ(attachment.has_value(), c.result);
        if (attachment) {
            EXPECT_EQ(attachment->id, 7);
            EXPECT_EQ(attachment->originalFilename, QStringLiteral("scan.pdf"));
            EXPECT_EQ(attachment->filesizeDisplay(), QStringLiteral("2.0KB"));
        }
        const QStringList lines = logLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.last().startsWith(c.line)) << lines.last().toStdString();
    }
}

TEST_F(TicketServiceTest, AFileThatCannotBeReadIsNotSent)
{
    // A missing file and a directory are two ways for reading to fail, and both must end the call
    // before a request is made.
    EXPECT_FALSE(runTask(service().uploadAttachment(dir.filePath("missing.pdf"), 42)));
    EXPECT_FALSE(runTask(service().uploadAttachment(dir.path(), 42)));
    EXPECT_TRUE(requestsTo(uploadPath).isEmpty());
    EXPECT_TRUE(logLines().value(0).startsWith("TicketService.uploadAttachment error: "));
}

TEST_F(TicketServiceTest, AHangingCallEndsAtItsLimit)
{
    service().setRequestLimitForTests(300ms);
    FakeResponse hanging = FakeResponse::json(R"({"success":true,"tickets":[],"total":0})");
    // The call's limit of 300 ms is far below the 5 s given to runTask, and the answer would take
    // 10 s. An end within the wait therefore comes from the limit and not from the answer.
    hanging.delayMs = 10'000;
    backend.setRoute("POST", listPath, hanging);
    EXPECT_FALSE(runTask(service().getMyTickets(QStringLiteral("M12345")), 5s));
    EXPECT_TRUE(logLines().value(0).startsWith("TicketService.getMyTickets error: "));
}

TEST_F(TicketServiceTest, AnUploadWhoseServerFallsSilentEndsAtTheStallLimit)
{
    HttpRequest::setStallLimitForTests(300ms);
    FakeResponse silent = FakeResponse::json(ticketAttachmentAnswer);
    silent.delayMs = 60'000;
    backend.setRoute("POST", uploadPath, silent);
    // The result is stored first so that the limit, which is static and would reach into other
    // tests, is put back before anything is checked.
    const bool stored = runTask(service().uploadAttachment(scanPath, 42), 5s).has_value();
    HttpRequest::setStallLimitForTests(std::nullopt);
    EXPECT_FALSE(stored);
    // A stalled upload is not sent a second time, which could store the file twice.
    EXPECT_EQ(requestsTo(uploadPath).size(), 1);
    EXPECT_TRUE(logLines().value(0).startsWith("TicketService.uploadAttachment error: "));
}

TEST_F(TicketServiceTest, TheDownloadAddressLiesUnderTheApiBase)
{
    service().setApiBaseForTests(QStringLiteral("https://api.example.org"));
    EXPECT_EQ(service().getAttachmentDownloadUrl(7),
              QStringLiteral("https://api.example.org/api/tickets/download.php?attachment_id=7"));
    // This id is beyond the 32-bit range, which ends at 2147483647, so it must stay a 64-bit
    // number all the way into the address.
    EXPECT_EQ(service().getAttachmentDownloadUrl(1234567890123),
              QStringLiteral(
                  "https://api.example.org/api/tickets/download.php?attachment_id=1234567890123"));
}
