#pragma once

#include "services/login_api.h"

#include <memory>

class RequestClient;

// The sign-in's REST calls as the app's REST client makes them (POST with a JSON body to the
// API base, the decoded answer whatever the status, the documented stand-in answers on any
// failure), over the given client; the tokens go to the secure key store. Lets the sign-in run
// against the fake backend.
LoginApi testLoginRest(std::shared_ptr<RequestClient> client);
