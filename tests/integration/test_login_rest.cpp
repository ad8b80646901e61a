#include "test_login_rest.h"

#include "services/app_settings.h"
#include "services/request_client.h"
#include "services/secure_storage.h"
#include "services/storage_keys.h"

namespace {

QCoro::Task<LoginApi::Json> testLoginRestPost(std::shared_ptr<RequestClient> client, QString path,
                                              LoginApi::Json body, const char *failure)
{
    try {
        const HttpHeaders headers
            = {{"Content-Type", "application/json"}, {"User-Agent", "KALVORO-Mitglied/1.0"}};
        const HttpResponse response
            = co_await client->post(QUrl(AppSettings::instance().apiBase() + path), headers,
                                    QString::fromStdString(body.dump()));
        LoginApi::Json answer = response.decodeJson();
        if (!answer.is_object())
            throw std::runtime_error("answer is no object");
        co_return answer;
    } catch (...) { }
    co_return LoginApi::Json{{"success", false}, {"message", failure}};
}

} // namespace

LoginApi testLoginRest(std::shared_ptr<RequestClient> client)
{
    LoginApi api;
    api.requestLoginApproval = [client](QString number) {
        return testLoginRestPost(
            client, QStringLiteral("/api/auth/login_request.php"),
            {{"mitgliedernummer", number.toStdString()}, {"device_id", "unknown"}},
            "Request failed");
    };
    api.checkApprovalStatus = [client](QString token) {
        return testLoginRestPost(client, QStringLiteral("/api/auth/check_approval.php"),
                                 {{"request_token", token.toStdString()}}, "Check failed");
    };
    api.saveTokens = [](QString access, QString refresh, QString) -> QCoro::Task<> {
        co_await secureStorage.write(SecureKeys::accessToken, access);
        co_await secureStorage.write(SecureKeys::refreshToken, refresh);
    };
    return api;
}
