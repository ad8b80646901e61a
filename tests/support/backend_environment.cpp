#include "support/backend_environment.h"

#include "services/core/app_settings.h"

#include "fake_backend.h"

namespace {
QString backendCaFor(const FakeBackend &backend, bool wanted)
{
    return wanted ? backend.caPemPath() : QString();
}

void restoreVariable(const char *name, bool had, const QByteArray &previous)
{
    if (had)
        qputenv(name, previous);
    else
        qunsetenv(name);
}
} // namespace

BackendEnvironment::BackendEnvironment(const FakeBackend &backend, Trust trust,
                                       const QString &releasePath)
    : m_trust(backendCaFor(backend, trust != Trust::System),
              backendCaFor(backend, trust != Trust::Pinned))
    , m_previousHost(qgetenv("KALVORO_API_HOST"))
    , m_hadHost(qEnvironmentVariableIsSet("KALVORO_API_HOST"))
    , m_previousReleaseBase(qgetenv("KALVORO_RELEASE_BASE"))
    , m_hadReleaseBase(qEnvironmentVariableIsSet("KALVORO_RELEASE_BASE"))
{
    qputenv("KALVORO_API_HOST", backend.hostAndPort().toUtf8());
    if (!releasePath.isEmpty())
        qputenv("KALVORO_RELEASE_BASE", (backend.baseUrl() + releasePath).toUtf8());
    AppSettings::reload();
}

BackendEnvironment::~BackendEnvironment()
{
    restoreVariable("KALVORO_API_HOST", m_hadHost, m_previousHost);
    restoreVariable("KALVORO_RELEASE_BASE", m_hadReleaseBase, m_previousReleaseBase);
    AppSettings::reload();
}
