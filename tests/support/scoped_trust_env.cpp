#include "support/scoped_trust_env.h"

#include "services/core/app_settings.h"

namespace {
void scopedTrustSet(const char *name, const QString &value)
{
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

void scopedTrustRestore(const char *name, bool had, const QByteArray &value)
{
    if (had)
        qputenv(name, value);
    else
        qunsetenv(name);
}
} // namespace

ScopedTrustEnv::ScopedTrustEnv(const QString &pinnedCaPath, const QString &systemCaPath)
    : m_previousPinned(qgetenv("KALVORO_PINNED_CA"))
    , m_previousSystem(qgetenv("KALVORO_SYSTEM_CA"))
    , m_hadPinned(qEnvironmentVariableIsSet("KALVORO_PINNED_CA"))
    , m_hadSystem(qEnvironmentVariableIsSet("KALVORO_SYSTEM_CA"))
{
    scopedTrustSet("KALVORO_PINNED_CA", pinnedCaPath);
    scopedTrustSet("KALVORO_SYSTEM_CA", systemCaPath);
    AppSettings::reload();
}

ScopedTrustEnv::~ScopedTrustEnv()
{
    scopedTrustRestore("KALVORO_PINNED_CA", m_hadPinned, m_previousPinned);
    scopedTrustRestore("KALVORO_SYSTEM_CA", m_hadSystem, m_previousSystem);
    AppSettings::reload();
}
