#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// One active login session of the member, as "my_sessions" lists it.
struct MemberSession
{
    QString deviceText; // "device_info", else "device_name", else "Unbekannt"
    QString ipAddress;
    QString createdAt;
    QString expiresAt;
    // "id" written as text and read as a whole number; 0 when that fails (also for a number
    // with a fraction part, such as 1.5).
    qint64 id = 0;

    static MemberSession fromJson(const nlohmann::ordered_json &object);
    // The list under "sessions"; anything but a list gives an empty one.
    static QList<MemberSession> listFrom(const nlohmann::ordered_json &answer);

    // The device's name for display: a text in braces is read as a query string
    // ("{device_name=Pixel&os=14}") for its "device_name" or "name"; anything else, and any
    // text that does not read, comes back unchanged.
    static QString displayName(const QString &deviceText);
    QString displayName() const { return displayName(deviceText); }
};
