#pragma once

#include "support/scoped_trust_env.h"

#include <QByteArray>
#include <QString>

class FakeBackend;

// Points the app's clients at a started fake backend for the life of the object: the API host
// becomes the backend's loopback address, the release base (when a path is given) the
// backend's address followed by that path, and the backend's authority is trusted as a pinned
// and/or a system root. Everything is restored, and AppSettings reloaded, on the way out.
class BackendEnvironment
{
public:
    enum class Trust { Pinned, System, PinnedAndSystem };

    explicit BackendEnvironment(const FakeBackend &backend, Trust trust = Trust::PinnedAndSystem,
                                const QString &releasePath = QString());
    ~BackendEnvironment();
    BackendEnvironment(const BackendEnvironment &) = delete;
    BackendEnvironment &operator=(const BackendEnvironment &) = delete;

private:
    ScopedTrustEnv m_trust;
    QByteArray m_previousHost;
    bool m_hadHost;
    QByteArray m_previousReleaseBase;
    bool m_hadReleaseBase;
};
