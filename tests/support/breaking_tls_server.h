#pragma once

#include "test_certificates.h"

#include <QByteArray>
#include <QList>
#include <QSslServer>
#include <QTemporaryDir>

// A loopback TLS server that breaks the first connections off while their request is still
// arriving, then answers later ones with 200 and {"success":true}. What each connection
// delivered is kept, so a test sees whether a client sent a request again.
class BreakingTlsServer : public QSslServer
{
    Q_OBJECT
public:
    // Connections number `breakCount` and below are cut once `breakAfterBytes` bytes of the
    // request have arrived.
    BreakingTlsServer(int breakCount, qsizetype breakAfterBytes, QObject *parent = nullptr);

    bool start();
    QString caPemPath() const { return m_caPath; }
    QString baseUrl() const;

    // Every connection's received bytes, in the order the connections came.
    const QList<QByteArray> &received() const { return m_received; }
    // How many requests began ("POST "/"GET " at the start of a connection's bytes).
    int requestCount() const;

private:
    void onConnection();

    int m_breakCount;
    qsizetype m_breakAfterBytes;
    QTemporaryDir m_dir;
    QString m_caPath;
    QList<QByteArray> m_received;
};
