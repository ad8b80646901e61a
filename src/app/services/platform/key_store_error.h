#pragma once

#include "utils/traced_error.h"

#include <QString>

#include <stdexcept>

// A key-store call that did not do what it was asked. Callers decide what a failure means for
// them, but it never reads as an absent item or as a completed write.
class KeyStoreError : public std::runtime_error, public TracedError
{
public:
    enum class Kind {
        // The store is there but locked, and unlocking was refused or impossible.
        Locked,
        // No key store answers (no Secret Service on the session bus, no bus at all).
        Unavailable,
        // The store refused access to the item.
        AccessDenied,
        // Anything else the store reported.
        Other,
    };

    KeyStoreError(Kind kind, const QString &text)
        : std::runtime_error(QStringLiteral("key store %1: %2")
                                 .arg(QString::fromLatin1(kindText(kind)), text)
                                 .toStdString())
        , m_kind(kind)
    {}

    Kind kind() const { return m_kind; }

    static const char *kindText(Kind kind)
    {
        switch (kind) {
        case Kind::Locked:
            return "locked";
        case Kind::Unavailable:
            return "unavailable";
        case Kind::AccessDenied:
            return "access denied";
        case Kind::Other:
            break;
        }
        return "error";
    }

private:
    Kind m_kind;
};
