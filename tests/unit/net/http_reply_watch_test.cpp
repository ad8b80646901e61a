#include "services/net/http_reply_watch.h"
#include "support/run_task.h"

#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace std::chrono_literals;

namespace {

// A reply driven by the test: it reports sending progress, the head and body bytes when told.
class ScriptedReply : public QNetworkReply
{
public:
    ScriptedReply()
    {
        setRequest(QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:1/upload.php"))));
        setUrl(request().url());
        open(QIODevice::ReadOnly);
    }

    void abort() override
    {
        if (isFinished())
            return;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        setFinished(true);
        Q_EMIT finished();
    }
    void sent(qint64 bytes, qint64 total) { Q_EMIT uploadProgress(bytes, total); }
    void head()
    {
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        Q_EMIT metaDataChanged();
    }
    void body(const QByteArray &bytes)
    {
        m_body += bytes;
        Q_EMIT readyRead();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, m_body.size());
        std::memcpy(data, m_body.constData(), size_t(n));
        m_body.remove(0, n);
        return n;
    }

private:
    QByteArray m_body;
};

// Runs `step` every `interval` for `duration`, then stops.
void keepMoving(std::chrono::milliseconds interval, std::chrono::milliseconds duration,
                const std::function<void()> &step)
{
    for (auto passed = 0ms; passed < duration; passed += interval) {
        step();
        spinFor(interval);
    }
}

} // namespace

// The limits of long transfers: a stall while sending, the wait for the head counted from the
// end of sending, and a silent body.
class HttpReplyWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reply = new ScriptedReply();
        watch = new HttpReplyWatch(reply, 10s, std::nullopt, 300ms);
        watch->setPhaseLimits(400ms, 300ms);
    }
    void TearDown() override { delete reply.data(); }

    QPointer<ScriptedReply> reply;
    QPointer<HttpReplyWatch> watch;
};

TEST_F(HttpReplyWatchTest, ASlowLineThatKeepsSendingDoesNotFail)
{
    qint64 bytes = 0;
    // Far longer than both the stall and the head limit, while bytes keep going out.
    keepMoving(50ms, 1200ms, [&] { reply->sent(bytes += 1000, 1'000'000); });
    EXPECT_FALSE(watch->isFinished());
    // Sent: the head's own wait begins and, with no answer, ends the request.
    reply->sent(1'000'000, 1'000'000);
    spinFor(200ms);
    EXPECT_FALSE(watch->isFinished()) << "the head may take its 400 ms";
    ASSERT_TRUE(waitUntil([&] { return watch->isFinished(); }, 3s));
    EXPECT_TRUE(watch->failed());
    EXPECT_EQ(watch->error().kind(), NetworkError::Kind::Timeout);
    EXPECT_TRUE(watch->error().text().contains(QStringLiteral("the answer's head")));
}

TEST_F(HttpReplyWatchTest, SendingThatStopsEndsTheRequest)
{
    reply->sent(1000, 1'000'000);
    ASSERT_TRUE(waitUntil([&] { return watch->isFinished(); }, 3s));
    EXPECT_TRUE(watch->failed());
    EXPECT_TRUE(watch->error().text().contains(QStringLiteral("while sending")));
}

TEST_F(HttpReplyWatchTest, ABodyThatKeepsComingIsReadAndASilentOneEnds)
{
    reply->sent(10, 10);
    reply->head();
    EXPECT_TRUE(watch->headReceived());
    keepMoving(50ms, 1000ms, [&] { reply->body("x"); });
    EXPECT_FALSE(watch->isFinished());
    ASSERT_TRUE(waitUntil([&] { return watch->isFinished(); }, 3s));
    EXPECT_TRUE(watch->failed());
    EXPECT_TRUE(watch->error().text().contains(QStringLiteral("the answer's body")));
}
