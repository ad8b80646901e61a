#include "services/net/network_error_classifier.h"

#include "services/net/network_error.h"
#include "utils/exception_text.h"

#include <initializer_list>
#include <optional>

namespace {

struct ClassifiedError
{
    std::optional<NetworkError::Kind> kind;
    QString lowered;

    bool is(NetworkError::Kind wanted) const { return kind == wanted; }
    bool isTls() const
    {
        return is(NetworkError::Kind::TlsHandshake) || is(NetworkError::Kind::TlsCertificate);
    }
    bool contains(const char *word) const { return lowered.contains(QLatin1String(word)); }
    bool containsAny(std::initializer_list<const char *> words) const
    {
        for (const char *word : words) {
            if (contains(word))
                return true;
        }
        return false;
    }
};

ClassifiedError classifierView(std::exception_ptr error)
{
    ClassifiedError view;
    view.lowered = exceptionText(error).toLower();
    if (!error)
        return view;
    try {
        std::rethrow_exception(error);
    } catch (const NetworkError &networkError) {
        view.kind = networkError.kind();
    } catch (...) {
    }
    return view;
}

} // namespace

bool NetworkErrorClassifier::isSystemic(std::exception_ptr error)
{
    const ClassifiedError view = classifierView(error);
    // A TLS handshake error, any TLS error and a certificate error are all one kind family here.
    if (view.isTls())
        return true;
    return view.containsAny({"certificate_verify_failed", "self signed", "self-signed", "handshake",
                             "failed host lookup", "no address associated"});
}

bool NetworkErrorClassifier::isTransient(std::exception_ptr error)
{
    if (isSystemic(error))
        return false;
    const ClassifiedError view = classifierView(error);
    if (view.is(NetworkError::Kind::Timeout) || view.is(NetworkError::Kind::Socket)
        || view.is(NetworkError::Kind::HttpProtocol))
        return true;
    return view.containsAny({"timeout", "timed out", "connection refused", "connection reset",
                             "connection closed", "network is unreachable", "broken pipe"});
}

NetworkErrorCategory NetworkErrorClassifier::categorize(std::exception_ptr error)
{
    const ClassifiedError view = classifierView(error);
    if (view.isTls() || view.containsAny({"certificate_verify_failed", "handshake"}))
        return NetworkErrorCategory::tlsInterception;
    if (view.containsAny({"failed host lookup", "no address associated"}))
        return NetworkErrorCategory::dnsFailure;
    if (view.containsAny({"timeout", "timed out"}))
        return NetworkErrorCategory::timeout;
    if (view.containsAny({"connection refused", "connection reset", "network is unreachable"}))
        return NetworkErrorCategory::connectionRefused;
    return NetworkErrorCategory::unknown;
}
