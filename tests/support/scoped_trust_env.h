#pragma once

#include <QString>

// Points the pinned roots (KALVORO_PINNED_CA) and the extra system roots (KALVORO_SYSTEM_CA) at
// the given PEM files for the life of the object; an empty path leaves the variable unset.
// AppSettings is reloaded on the way in and out.
class ScopedTrustEnv
{
public:
    ScopedTrustEnv(const QString &pinnedCaPath, const QString &systemCaPath);
    ~ScopedTrustEnv();
    ScopedTrustEnv(const ScopedTrustEnv &) = delete;
    ScopedTrustEnv &operator=(const ScopedTrustEnv &) = delete;

private:
    QByteArray m_previousPinned;
    QByteArray m_previousSystem;
    bool m_hadPinned;
    bool m_hadSystem;
};
