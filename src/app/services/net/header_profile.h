#pragma once

#include "services/net/http_request.h"

// The fixed headers of one kind of request, byte for byte and in their order, and where the
// request's own headers (a token, the device key) go: after them, or before them where a client
// has always sent them first. The profiles of the app's requests are listed together in
// RequestProfiles; a client is handed its profile and never spells a fixed header itself.
struct HeaderProfile
{
    enum class Order {
        FixedFirst, // the fixed headers, then the request's own
        OwnFirst,   // the request's own headers, then the fixed ones
    };

    HttpHeaders fixed;
    Order order = Order::FixedFirst;

    // The whole header list of one request: the fixed headers and `own`, in the profile's order.
    HttpHeaders with(HttpHeaders own = {}) const
    {
        if (order == Order::OwnFirst) {
            own.append(fixed);
            return own;
        }
        HttpHeaders all = fixed;
        all.append(own);
        return all;
    }
};
