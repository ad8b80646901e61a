#include "support/test_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <csignal>

#include <sys/types.h>

TestPeer::TestPeer(QString program)
    : m_program(std::move(program))
{}

TestPeer::~TestPeer()
{
    stop();
}

bool TestPeer::start(const Options &options)
{
    QStringList arguments = {QStringLiteral("--policy"), options.policy, QStringLiteral("--tone"),
                             QString::number(options.tone)};
    if (!options.turnUri.isEmpty())
        arguments << QStringLiteral("--turn") << options.turnUri;
    if (!options.localAddress.isEmpty())
        arguments << QStringLiteral("--local-address") << options.localAddress;
    if (options.video)
        arguments << QStringLiteral("--video");
    if (options.offer)
        arguments << QStringLiteral("--offer");
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &TestPeer::readLines);
    m_process->start(m_program, arguments);
    if (!m_process->waitForStarted(5000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (count(QStringLiteral("ready")) > 0)
            return true;
        if (m_process->state() == QProcess::NotRunning)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

void TestPeer::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    send(QJsonObject{{"type", "quit"}});
    if (!m_process->waitForFinished(3000)) {
        ::kill(pid_t(m_process->processId()), SIGKILL);
        m_process->waitForFinished(3000);
    }
}

void TestPeer::send(const QJsonObject &message)
{
    if (!m_process || m_process->state() != QProcess::Running)
        return;
    m_process->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

std::optional<QJsonObject> TestPeer::last(const QString &type) const
{
    for (auto it = m_received.crbegin(); it != m_received.crend(); ++it) {
        if (it->value(QStringLiteral("type")).toString() == type)
            return *it;
    }
    return std::nullopt;
}

int TestPeer::count(const QString &type) const
{
    int matching = 0;
    for (const QJsonObject &message : m_received)
        matching += message.value(QStringLiteral("type")).toString() == type;
    return matching;
}

void TestPeer::readLines()
{
    m_pending += m_process->readAllStandardOutput();
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const QJsonObject parsed = QJsonDocument::fromJson(line).object();
        if (parsed.isEmpty())
            continue;
        m_received.append(parsed);
        Q_EMIT message(parsed);
    }
}
