#include "services/platform/platform_registry.h"

PlatformRegistry &PlatformRegistry::instance()
{
    static PlatformRegistry registry;
    return registry;
}

QStringList PlatformRegistry::kinds() const
{
    QStringList names;
    for (const auto &entry : m_order)
        names.append(QString::fromLatin1(entry.second));
    return names;
}
