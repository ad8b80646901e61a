#pragma once

#include <chrono>

// The two time-outs of a connection client. Neither limits a whole request: a request that is
// connected and waits for its answer is bounded only by the limit its caller sets.
struct HttpClientTimeouts
{
    // Longest wait for a new connection (lookup, connect and TLS handshake).
    std::chrono::milliseconds connectionTimeout = std::chrono::seconds(15);
    // How long an idle persistent connection stays open in the pool.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(15);
};
