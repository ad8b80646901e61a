#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/core/device_key_service.h"
#include "services/net/api_result.h"
#include "services/net/network_error.h"
#include "support/api_service_fixture.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ApiMap = ApiService::Map;

// ---- uploads

namespace {

// One part of a multipart body as the server receives it.
struct ApiTestPart
{
    QByteArray disposition;
    QByteArray contentType;
    QByteArray body;
};

QList<ApiTestPart> apiTestParts(const RecordedRequest &request)
{
    const QByteArray type = request.header("Content-Type");
    QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    QList<ApiTestPart> parts;
    QByteArray rest = request.body;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = rest.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        if (rest.mid(start, 2) == "--")
            break;
        const qsizetype next = rest.indexOf(delimiter, start);
        QByteArray chunk = rest.mid(start + 2, next - start - 2 - 2); // CRLF after, before
        const qsizetype headEnd = chunk.indexOf("\r\n\r\n");
        ApiTestPart part;
        for (const QByteArray &line : chunk.left(headEnd).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-disposition:"))
                part.disposition = trimmed.mid(20).trimmed();
            else if (trimmed.toLower().startsWith("content-type:"))
                part.contentType = trimmed.mid(13).trimmed();
        }
        part.body = chunk.mid(headEnd + 4);
        parts << part;
        at = next;
    }
    return parts;
}

} // namespace

class ApiUploadTest : public ApiServiceTest
{
protected:
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(ApiUploadTest, ChatAttachmentsGoAsOnePartPerFileWithEscapedNames)
{
    const QString path = QStringLiteral("/api/chat/upload.php");
    backend.setRoute("POST", path,
                     FakeResponse::json(R"({"success":true,"data":{"id":5,"message":""}})"));
    const QStringList files = {writeFile(QStringLiteral("bescheid.pdf"), "%PDF-1.4"),
                               writeFile(QStringLiteral("a\"b\r\nX-Evil: 1.png"), "PNG"),
                               writeFile(QStringLiteral("Überweisung.jpg"), "JPG")};

    const ApiMap answer =
        runTask(api().uploadChatAttachments(12, files, QString(), QStringLiteral("M-1001")));

    EXPECT_EQ(answer, ApiMap::parse(R"({"success":true,"data":{"id":5,"message":""}})"));
    const RecordedRequest request = backend.requestsTo(path).value(0);
    EXPECT_TRUE(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(request.header("User-Agent"), "KALVORO-Mitglied/1.0");
    EXPECT_EQ(request.header("X-Device-Key"), "dk-4711");
    EXPECT_EQ(request.header("Authorization"), "Bearer at-1");
    EXPECT_FALSE(request.hasHeader("X-Evil"));

    const QList<ApiTestPart> parts = apiTestParts(request);
    ASSERT_EQ(parts.size(), 5) << "two fields, no empty message, three files";
    EXPECT_EQ(parts[0].disposition, R"(form-data; name="conversation_id")");
    EXPECT_EQ(parts[0].body, "12");
    EXPECT_EQ(parts[1].disposition, R"(form-data; name="mitgliedernummer")");
    EXPECT_EQ(parts[1].body, "M-1001");
    EXPECT_EQ(parts[2].disposition, R"(form-data; name="files[]"; filename="bescheid.pdf")");
    EXPECT_EQ(parts[2].contentType, "application/octet-stream");
    EXPECT_EQ(parts[2].body, "%PDF-1.4");
    EXPECT_EQ(parts[3].disposition,
              R"(form-data; name="files[]"; filename="a%22b%0D%0AX-Evil: 1.png")");
    EXPECT_EQ(parts[3].body, "PNG");
    EXPECT_EQ(parts[4].disposition,
              QByteArray(R"(form-data; name="files[]"; filename=")") + "Überweisung.jpg\"");

    // With a message it follows the member number.
    runTask(api().uploadChatAttachments(12, files.mid(0, 1), QStringLiteral("Anbei"),
                                        QStringLiteral("M-1001")));
    const QList<ApiTestPart> withMessage = apiTestParts(backend.requestsTo(path).value(1));
    ASSERT_EQ(withMessage.size(), 4);
    EXPECT_EQ(withMessage[2].disposition, R"(form-data; name="message")");
    EXPECT_EQ(withMessage[2].body, "Anbei");
}

TEST_F(ApiUploadTest, ChatAttachmentFailuresEndInTheFailureMap)
{
    const QString path = QStringLiteral("/api/chat/upload.php");
    const QString readable = writeFile(QStringLiteral("ok.pdf"), "x");

    // A file that cannot be read stops the upload before anything is sent.
    EXPECT_EQ(runTask(api().uploadChatAttachments(
                  12, {readable, dir.path() + QStringLiteral("/missing.pdf")}, std::nullopt,
                  QStringLiteral("M-1001"))),
              failureMap("Upload failed"));
    EXPECT_TRUE(backend.requestsTo(path).isEmpty());

    backend.setRoute("POST", path, FakeResponse::json("<html>", 500));
    EXPECT_EQ(runTask(api().uploadChatAttachments(12, {readable}, std::nullopt,
                                                  QStringLiteral("M-1001"))),
              failureMap("Upload failed"));

    openBreaker();
    backend.clearRequests();
    EXPECT_EQ(runTask(api().uploadChatAttachments(12, {readable}, std::nullopt,
                                                  QStringLiteral("M-1001"))),
              failureMap("Upload failed"));
    EXPECT_TRUE(backend.requestsTo(path).isEmpty());
}

TEST_F(ApiUploadTest, AnUploadWhoseAnswerNeverComesEndsAtTheStallLimitSentOnce)
{
    HttpRequest::setStallLimitForTests(300ms);
    FakeResponse never = FakeResponse::json(R"({"success":true})");
    never.delayMs = 60000;
    const QString chat = QStringLiteral("/api/chat/upload.php");
    const QString notice = QStringLiteral("/api/member/upload_leistungsbescheid.php");
    backend.setRoute("POST", chat, never);
    backend.setRoute("POST", notice, never);
    const QString file = writeFile(QStringLiteral("scan.pdf"), QByteArray(256 * 1024, 's'));

    EXPECT_EQ(
        runTask(api().uploadChatAttachments(12, {file}, std::nullopt, QStringLiteral("M-1001")),
                5s),
        failureMap("Upload failed"));
    try {
        runTask(api().uploadLeistungsbescheid(file), 5s);
        ADD_FAILURE() << "the unanswered upload completed";
    } catch (const NetworkError &error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::Timeout);
    }
    HttpRequest::setStallLimitForTests(std::nullopt);
    EXPECT_EQ(backend.requestsTo(chat).size(), 1);
    EXPECT_EQ(backend.requestsTo(notice).size(), 1);
}

TEST_F(ApiUploadTest, TheBenefitsNoticeGoesPastTheBreakerWithItsOwnHeaders)
{
    const QString path = QStringLiteral("/api/member/upload_leistungsbescheid.php");
    backend.setRoute("POST", path, FakeResponse::json(R"({"success":true,"message":"ok"})"));
    const QString file = writeFile(QStringLiteral("bescheid 2025.pdf"), "%PDF-1.7 bytes");
    openBreaker();

    EXPECT_EQ(runTask(api().uploadLeistungsbescheid(file)),
              ApiMap::parse(R"({"success":true,"message":"ok"})"));

    const RecordedRequest request = backend.requestsTo(path).value(0);
    EXPECT_EQ(request.header("User-Agent"), "KALVORO-Mitglieder-Android/1.0");
    EXPECT_EQ(request.header("Authorization"), "Bearer at-1");
    EXPECT_EQ(request.header("X-Device-Key"), "dk-4711");
    const QList<ApiTestPart> parts = apiTestParts(request);
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].disposition, R"(form-data; name="file"; filename="bescheid 2025.pdf")");
    EXPECT_EQ(parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(parts[0].body, "%PDF-1.7 bytes");

    // An empty device key is left out; failures reach the caller.
    DeviceKeyService::instance().setDeviceKeyForTests(QString());
    backend.setRoute("POST", path, FakeResponse::json("<html>", 500));
    try {
        runTask(api().uploadLeistungsbescheid(file));
        ADD_FAILURE() << "an HTML answer must fail";
    } catch (const NetworkError &error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::Format);
    }
    EXPECT_FALSE(backend.requestsTo(path).value(1).hasHeader("X-Device-Key"));
    EXPECT_ANY_THROW(runTask(api().uploadLeistungsbescheid(dir.path() + "/missing.pdf")));
}
