#include "services/login_api.h"

#include <stdexcept>

namespace {

[[noreturn]] void loginApiMissing(const char *call)
{
    throw std::logic_error(std::string("REST client not connected: ") + call);
}

LoginApi loginApiDefault()
{
    // Until the REST client is connected here, every call fails loudly instead of pretending
    // to have signed in.
    LoginApi api;
    api.requestLoginApproval = [](QString) -> QCoro::Task<LoginApi::Json> {
        loginApiMissing("requestLoginApproval");
        co_return LoginApi::Json();
    };
    api.checkApprovalStatus = [](QString) -> QCoro::Task<LoginApi::Json> {
        loginApiMissing("checkApprovalStatus");
        co_return LoginApi::Json();
    };
    api.saveTokens = [](QString, QString, QString) -> QCoro::Task<> {
        loginApiMissing("saveTokens");
        co_return;
    };
    return api;
}

} // namespace

LoginApi &LoginApi::instance()
{
    static LoginApi api = loginApiDefault();
    return api;
}
