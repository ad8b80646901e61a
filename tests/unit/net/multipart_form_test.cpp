#include "services/net/multipart_body_device.h"
#include "services/net/multipart_form.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct ExpectedPart
{
    QString name;
    QString value;    // a field's value
    QString fileName; // set: a file part with `content`, read from disk
    QByteArray content;
};

// The form as it must go out, built in one piece the way the server reads it.
QByteArray expectedForm(const QByteArray &boundary, const std::vector<ExpectedPart> &parts)
{
    QByteArray out;
    for (const ExpectedPart &part : parts) {
        out += "--" + boundary
               + "\r\nContent-Disposition: form-data; name=" + MultipartForm::quoted(part.name);
        if (part.fileName.isNull()) {
            out += "\r\n\r\n" + part.value.toUtf8() + "\r\n";
        } else {
            out += "; filename=" + MultipartForm::quoted(part.fileName)
                   + "\r\nContent-Type: application/octet-stream\r\n\r\n" + part.content + "\r\n";
        }
    }
    return out + "--" + boundary + "--\r\n";
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

// Reads the body to its end in steps of `step` bytes; nullopt when a read failed.
std::optional<QByteArray> readInSteps(MultipartBodyDevice &device, qint64 step)
{
    QByteArray out;
    QByteArray chunk(step, '\0');
    for (;;) {
        const qint64 count = device.read(chunk.data(), step);
        if (count < 0)
            return device.failed() ? std::nullopt : std::optional<QByteArray>(out);
        if (count == 0)
            return std::nullopt; // a body on disk and in memory never has to wait
        out += chunk.left(count);
    }
}

TEST(MultipartFormTest, TheStreamedBodyIsTheFormByteForByte)
{
    const QByteArray bigNotice = QByteArray(300 * 1024, 'n') + "%%EOF";
    const std::vector<std::pair<const char *, std::vector<ExpectedPart>>> cases = {
        {"fields only",
         {{"anonymous_id", "0123abcd", {}, {}},
          {"category", QStringLiteral("Bürgergeld"), {}, {}}}},
        {"no parts at all", {}},
        {"a file alone", {{"file", {}, "bescheid.pdf", "%PDF-1.4 notice"}}},
        {"fields around a large file",
         {{"anonymous_id", "0123abcd", {}, {}},
          {"file", {}, "scan.pdf", bigNotice},
          {"category", "alg1", {}, {}}}},
        {"two files in a row",
         {{"files[]", {}, "a.png", "first"}, {"files[]", {}, "b.png", "second\r\n--x"}}},
        {"an empty file and an empty field",
         {{"file", {}, "empty.txt", {}}, {"message", "", {}, {}}}},
        {"names that would break out of their header",
         {{"na\"me\r\nX-Injected: 1", "v", {}, {}},
          {"file", {}, QStringLiteral("Bescheid \"2024\"\nü.pdf"), "body"}}},
    };
    for (const auto &[label, parts] : cases) {
        SCOPED_TRACE(label);
        QTemporaryDir dir;
        MultipartForm form;
        for (const ExpectedPart &part : parts) {
            if (part.fileName.isNull()) {
                form.addField(part.name, part.value);
            } else {
                const QString path = dir.filePath(part.fileName);
                writeFile(path, part.content);
                ASSERT_TRUE(form.addFile(part.name, path));
            }
        }
        const QByteArray boundary = form.boundary();
        const auto body = form.take();
        EXPECT_EQ(body->contentType, "multipart/form-data; boundary=" + boundary);
        const QByteArray expected = expectedForm(boundary, parts);
        EXPECT_EQ(body->size(), expected.size());
        // Steps that end inside headers, inside files and exactly on piece borders.
        for (const qint64 step : {qint64(1), qint64(7), qint64(16 * 1024), expected.size() + 9}) {
            MultipartBodyDevice device(body);
            EXPECT_EQ(device.size(), expected.size());
            EXPECT_EQ(readInSteps(device, step), std::optional<QByteArray>(expected))
                << "step " << step;
        }
    }
}

TEST(MultipartFormTest, AFileThatCannotBeReadAddsNothing)
{
    QTemporaryDir dir;
    const std::vector<std::pair<const char *, QString>> cases = {
        {"missing", dir.filePath(QStringLiteral("missing.pdf"))},
        {"a folder", dir.path()},
    };
    for (const auto &[label, path] : cases) {
        SCOPED_TRACE(label);
        MultipartForm form;
        form.addField(QStringLiteral("category"), QStringLiteral("alg1"));
        EXPECT_FALSE(form.addFile(QStringLiteral("file"), path));
        const QByteArray boundary = form.boundary();
        const auto body = form.take();
        MultipartBodyDevice device(body);
        EXPECT_EQ(readInSteps(device, 64), std::optional<QByteArray>(expectedForm(
                                               boundary, {{"category", "alg1", {}, {}}})));
    }
}

// The form promises the server the length the file had when it was added; a file changed
// before or while it is read ends the body with an error, never with other bytes.
TEST(MultipartFormTest, AFileChangedBeforeOrWhileItIsSentFailsTheBody)
{
    const QByteArray content(64 * 1024, 'p');
    struct Case
    {
        const char *label;
        qint64 readFirst; // bytes read before the change
        std::function<void(const QString &)> change;
    };
    const std::vector<Case> cases = {
        {"shrunk before sending", 0, [&](const QString &p) { writeFile(p, content.left(100)); }},
        {"shrunk mid-file", 20 * 1024,
         [&](const QString &p) { writeFile(p, content.left(10 * 1024)); }},
        {"grown before sending", 0, [&](const QString &p) { writeFile(p, content + "more"); }},
        {"grown mid-file", 20 * 1024, [&](const QString &p) { writeFile(p, content + "x"); }},
        {"emptied", 0, [&](const QString &p) { writeFile(p, {}); }},
        {"removed", 0, [](const QString &p) { QFile::remove(p); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scan.pdf"));
        writeFile(path, content);
        MultipartForm form;
        form.addField(QStringLiteral("ticket_id"), QStringLiteral("42"));
        ASSERT_TRUE(form.addFile(QStringLiteral("file"), path));
        const QByteArray boundary = form.boundary();
        MultipartBodyDevice device(form.take());
        QByteArray sent = device.read(c.readFirst);
        c.change(path);
        QByteArray chunk(4096, '\0');
        qint64 count = 0;
        while ((count = device.read(chunk.data(), chunk.size())) > 0)
            sent += chunk.left(count);
        EXPECT_EQ(count, -1);
        EXPECT_TRUE(device.failed());
        EXPECT_TRUE(device.errorString().contains(QStringLiteral("scan.pdf")))
            << device.errorString().toStdString();
        EXPECT_LT(sent.size(), device.size());
        EXPECT_FALSE(sent.contains("--" + boundary + "--")) << "the form was closed all the same";
        EXPECT_EQ(device.read(chunk.data(), chunk.size()), -1) << "reading on after a failure";
    }
}

} // namespace
