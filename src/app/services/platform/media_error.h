#pragma once

#include "utils/traced_error.h"

#include <QString>

#include <stdexcept>

// A refused capture request, named as the web platform names them ("NotFoundError": no such
// device, "NotReadableError": the device exists but could not be started, "NotAllowedError":
// the user or the system refused it). The text is "<name>: <message>".
class MediaError : public std::runtime_error, public TracedError
{
public:
    MediaError(const QString &name, const QString &message)
        : std::runtime_error((name + QStringLiteral(": ") + message).toStdString())
        , m_name(name)
    {}

    QString name() const { return m_name; }

    static constexpr const char *notFound = "NotFoundError";
    static constexpr const char *notReadable = "NotReadableError";
    static constexpr const char *notAllowed = "NotAllowedError";

private:
    QString m_name;
};
