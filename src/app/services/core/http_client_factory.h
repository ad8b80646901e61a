#pragma once

#include "services/net/http_client.h"
#include "services/net/http_client_timeouts.h"

#include <QSslConfiguration>

#include <memory>

// Makes the connection clients of the app, handing them the roots of the settings (development
// overrides included): the connection layer itself reads no settings. The pinned client trusts
// only the association's two root certificates (ISRG Root X1, and X2 as its backup), so a
// TLS-intercepting proxy or a company root is refused; the default client trusts the system's
// roots.
class HttpClientFactory
{
public:
    // A new client with a new TLS context holding only the pinned roots. When that context
    // cannot be built, says so on the console and gives a client with the system's roots and
    // the same time-outs; the next call tries the pinned context again. Never fails.
    static std::unique_ptr<HttpClient> createPinnedHttpClient(HttpClientTimeouts timeouts = {});
    // A new client with the system's roots and the given time-outs (15 s each by default).
    static std::unique_ptr<HttpClient> createDefaultHttpClient(HttpClientTimeouts timeouts = {});

    // TLS settings that trust the pinned roots and nothing else; throws std::runtime_error
    // when they cannot be built.
    static QSslConfiguration pinnedSslConfiguration();
    // TLS settings of the system's trust, for connections that are no HttpClient (the chat
    // socket, a probe).
    static QSslConfiguration systemSslConfiguration();
};
