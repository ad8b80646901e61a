#include "support/coturn_server.h"

#include "support/free_port.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <csignal>
#include <random>

#include <sys/types.h>
#include <sys/wait.h>

namespace {

QByteArray relayPassword(const QByteArray &secret, const QByteArray &user)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), secret.constData(), int(secret.size()),
         reinterpret_cast<const unsigned char *>(user.constData()), size_t(user.size()), digest,
         &length);
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toBase64();
}

} // namespace

CoturnServer::CoturnServer(QByteArray secret)
    : m_secret(std::move(secret))
{}

CoturnServer::~CoturnServer()
{
    stop();
}

bool CoturnServer::start()
{
    if (!m_dir.isValid())
        return false;
    m_port = FreePort::udpAndTcp();
    // A relay range of its own, so parallel test programs rarely meet; coturn skips busy ports.
    std::random_device random;
    const int base = 20000 + int(random() % 400) * 100;
    m_process = std::make_unique<QProcess>();
    m_process->setStandardOutputFile(m_dir.filePath(QStringLiteral("turn.log")));
    m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("turn.log")), QIODevice::Append);
    m_process->start(
        QStringLiteral("turnserver"),
        {QStringLiteral("-n"), QStringLiteral("--listening-ip=127.0.0.1"),
         QStringLiteral("--relay-ip=127.0.0.1"), QStringLiteral("--listening-port=%1").arg(m_port),
         QStringLiteral("--min-port=%1").arg(base), QStringLiteral("--max-port=%1").arg(base + 99),
         QStringLiteral("--use-auth-secret"),
         QStringLiteral("--static-auth-secret=") + QString::fromLatin1(m_secret),
         QStringLiteral("--realm=test"), QStringLiteral("--fingerprint"),
         QStringLiteral("--no-tls"), QStringLiteral("--no-dtls"), QStringLiteral("--no-cli"),
         QStringLiteral("--allow-loopback-peers"), QStringLiteral("--log-file=stdout"),
         QStringLiteral("--verbose"),
         QStringLiteral("--pidfile=") + m_dir.filePath(QStringLiteral("turn.pid")),
         QStringLiteral("--userdb=") + m_dir.filePath(QStringLiteral("turndb"))});
    if (!m_process->waitForStarted(5000))
        return false;
    m_pid = m_process->processId();
    const QString listening = QStringLiteral("UDP listener opened on: 127.0.0.1:%1").arg(m_port);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        if (log().contains(listening))
            return true;
        if (m_process->state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return false;
}

void CoturnServer::kill()
{
    if (!isRunning())
        return;
    ::kill(pid_t(m_pid), SIGKILL);
    m_process->waitForFinished(5000);
}

void CoturnServer::stop()
{
    if (!isRunning())
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    if (!m_process->waitForFinished(3000)) {
        ::kill(pid_t(m_pid), SIGKILL);
        m_process->waitForFinished(3000);
    }
}

bool CoturnServer::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QString CoturnServer::turnUrl() const
{
    return QStringLiteral("turn:127.0.0.1:%1?transport=udp").arg(m_port);
}

QString CoturnServer::stunUrl() const
{
    return QStringLiteral("stun:127.0.0.1:%1").arg(m_port);
}

QString CoturnServer::turnUriFor(const QString &member, qint64 ttlSeconds) const
{
    const QByteArray user =
        QByteArray::number(QDateTime::currentSecsSinceEpoch() + ttlSeconds) + ':' + member.toUtf8();
    return QStringLiteral("turn://") + QString::fromLatin1(QUrl::toPercentEncoding(user))
           + QLatin1Char(':')
           + QString::fromLatin1(QUrl::toPercentEncoding(relayPassword(m_secret, user)))
           + QStringLiteral("@127.0.0.1:%1?transport=udp").arg(m_port);
}

QString CoturnServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("turn.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
