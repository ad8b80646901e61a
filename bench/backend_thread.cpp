/*
 * Runs a FakeBackend on a dedicated thread by invoking lambdas on m_context, an object living
 * there. start creates the backend and copies its addresses into members, so callers read them
 * without crossing threads. Calls made through onServer must come from another thread and before
 * stop, because a blocking call needs the backend's event loop free to run it.
 */
#include "backend_thread.h"

#include "fake_backend.h"

#include <QSet>

BackendThread::BackendThread()
{
    m_thread.setObjectName(QStringLiteral("fake backend"));
    m_thread.start();
    m_context.moveToThread(&m_thread);
}

BackendThread::~BackendThread()
{
    stop();
}

bool BackendThread::start()
{
    bool started = false;
    QMetaObject::invokeMethod(
        &m_context,
        [&] {
            // Created inside the lambda so that the backend belongs to the thread that serves it.
            m_backend = std::make_unique<FakeBackend>();
            started = m_backend->start();
            if (started) {
                m_baseUrl = m_backend->baseUrl();
                m_hostAndPort = m_backend->hostAndPort();
                m_caPemPath = m_backend->caPemPath();
            }
        },
        Qt::BlockingQueuedConnection);
    return started;
}

void BackendThread::pointAppAtIt() const
{
    qputenv("KALVORO_API_HOST", m_hostAndPort.toUtf8());
    qputenv("KALVORO_PINNED_CA", m_caPemPath.toUtf8());
    qputenv("KALVORO_SYSTEM_CA", m_caPemPath.toUtf8());
}

void BackendThread::onServer(const std::function<void(FakeBackend &)> &work)
{
    QMetaObject::invokeMethod(
        &m_context,
        [&] {
            if (m_backend)
                work(*m_backend);
        },
        Qt::BlockingQueuedConnection);
}

void BackendThread::post(std::function<void(FakeBackend &)> work)
{
    // The work is moved into the queued call because post returns before it runs; whatever it
    // refers to must live until then.
    QMetaObject::invokeMethod(
        &m_context,
        [this, work = std::move(work)] {
            if (m_backend)
                work(*m_backend);
        },
        Qt::QueuedConnection);
}

int BackendThread::connectionsFrom(int first)
{
    QSet<int> connections;
    onServer([&](FakeBackend &backend) {
        // With five requests and first = 3, only indexes 3 and 4 count.
        const QList<RecordedRequest> all = backend.requests();
        for (qsizetype i = first; i < all.size(); ++i)
            connections.insert(all[i].connection);
    });
    return int(connections.size());
}

void BackendThread::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    // The reset must precede quit, since it needs the running event loop.
    QMetaObject::invokeMethod(
        &m_context, [&] { m_backend.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}
