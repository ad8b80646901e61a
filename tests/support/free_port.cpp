#include "support/free_port.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

namespace FreePort {

quint16 udpAndTcp()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer tcp;
        if (!tcp.listen(QHostAddress::LocalHost, 0))
            continue;
        const quint16 port = tcp.serverPort();
        QUdpSocket udp;
        if (udp.bind(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

} // namespace FreePort
