#include "support/backend_environment.h"

#include "services/app_settings.h"

#include "fake_backend.h"

namespace {
QString backendCaFor(const FakeBackend &backend, bool wanted)
{
    return wanted ? backend.caPemPath() : QString();
}
} // namespace

BackendEnvironment::BackendEnvironment(const FakeBackend &backend, Trust trust)
    : m_trust(backendCaFor(backend, trust != Trust::System),
              backendCaFor(backend, trust != Trust::Pinned))
    , m_previousHost(qgetenv("KALVORO_API_HOST"))
    , m_hadHost(qEnvironmentVariableIsSet("KALVORO_API_HOST"))
{
    qputenv("KALVORO_API_HOST", backend.hostAndPort().toUtf8());
    AppSettings::reload();
}

BackendEnvironment::~BackendEnvironment()
{
    if (m_hadHost)
        qputenv("KALVORO_API_HOST", m_previousHost);
    else
        qunsetenv("KALVORO_API_HOST");
    AppSettings::reload();
}
