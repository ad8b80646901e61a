#include "support/breaking_tls_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

// The declared body length of a request head, 0 when it declares none.
qsizetype breakingContentLength(const QByteArray &head)
{
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray field = line.trimmed();
        if (field.toLower().startsWith("content-length:"))
            return field.mid(15).trimmed().toLongLong();
    }
    return 0;
}

} // namespace

BreakingTlsServer::BreakingTlsServer(int breakCount, qsizetype breakAfterBytes, QObject *parent)
    : QSslServer(parent)
    , m_breakCount(breakCount)
    , m_breakAfterBytes(breakAfterBytes)
{
    connect(this, &QTcpServer::pendingConnectionAvailable, this, &BreakingTlsServer::onConnection);
}

bool BreakingTlsServer::start()
{
    const TestAuthority authority = TestCertificates::makeAuthority("Breaking Test CA");
    const ServerCertificate server = TestCertificates::makeServerCertificate(authority);
    if (!m_dir.isValid())
        return false;
    m_caPath = m_dir.filePath(QStringLiteral("ca.pem"));
    QFile ca(m_caPath);
    if (!ca.open(QIODevice::WriteOnly) || ca.write(authority.caCertificatePem) < 0)
        return false;
    ca.close();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(server.certificatePem, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(server.keyPem, QSsl::Ec, QSsl::Pem));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    setSslConfiguration(configuration);
    return listen(QHostAddress::LocalHost);
}

QString BreakingTlsServer::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(serverPort());
}

int BreakingTlsServer::requestCount() const
{
    int count = 0;
    for (const QByteArray &bytes : m_received) {
        if (!bytes.isEmpty())
            ++count;
    }
    return count;
}

void BreakingTlsServer::onConnection()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        const qsizetype index = m_received.size();
        m_received.append(QByteArray());
        const bool breaks = index < m_breakCount;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, index, breaks] {
            m_received[index] += socket->readAll();
            const QByteArray &bytes = m_received[index];
            if (breaks) {
                if (bytes.size() >= m_breakAfterBytes)
                    socket->abort();
                return;
            }
            // Answer once the whole request is in.
            const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            if (bytes.size() - headEnd - 4 < breakingContentLength(bytes.left(headEnd)))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Content-Length: 16\r\nConnection: close\r\n\r\n{\"success\":true}");
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}
