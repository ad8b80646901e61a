#include "demo_profile.h"

#include "fake_backend.h"

void DemoProfile::install(FakeBackend &backend)
{
    backend.setRoute("GET", QStringLiteral("/api/auth/my_sessions.php"),
                     FakeResponse::json(sessionsJson()));
    backend.setRoute("GET", QStringLiteral("/api/auth/my_devices.php"),
                     FakeResponse::json(devicesJson()));
    backend.setRoute("POST", QStringLiteral("/api/auth/change_email.php"),
                     FakeResponse::json(R"({"success":true,"message":"E-Mail geändert"})"));
    backend.setRoute("POST", QStringLiteral("/api/auth/revoke_my_session.php"),
                     FakeResponse::json(R"({"success":true})"));
    backend.setRoute("POST", QStringLiteral("/api/auth/update_profile.php"),
                     FakeResponse::json(R"({"success":true,"message":"Gespeichert"})"));
}

QByteArray DemoProfile::sessionsJson()
{
    return QByteArrayLiteral(R"({
        "success": true,
        "total_sessions": 2,
        "sessions": [
            {"id": 17, "device_info": "{device_name=KALVORO Desktop&platform=linux}",
             "ip_address": "192.0.2.10", "created_at": "2025-03-01 09:15:00",
             "expires_at": "2025-04-01T09:15:00Z"},
            {"id": "23", "device_name": "Pixel 8", "ip_address": "198.51.100.7",
             "created_at": "2025-02-20T18:00:00+01:00", "expires_at": "2025-03-22 18:00:00"}
        ]
    })");
}

QByteArray DemoProfile::devicesJson()
{
    return QByteArrayLiteral(R"({
        "success": true,
        "devices": [
            {"device_name": "Arbeitsplatz", "device_type": "desktop", "platform": "linux",
             "os_version": "Debian GNU/Linux 12", "app_version": "1.4.2",
             "connection_type": "ethernet", "is_vpn": 0, "disk_free_gb": 212.5,
             "disk_total_gb": 476.9, "smart_status": "OK", "disk_encrypted": true,
             "firewall_active": 1, "is_rooted": false, "os_up_to_date": true,
             "last_validated": "2025-03-01 09:15:00"},
            {"device_name": "Pixel 8", "device_type": "phone", "platform": "android",
             "app_version": "1.4.0", "connection_type": "wifi", "is_vpn": true,
             "battery_level": 76, "battery_state": "charging", "disk_encrypted": 1,
             "firewall_active": "1", "is_rooted": 0, "os_up_to_date": 0,
             "updated_at": "2025-02-20T18:00:00Z"}
        ]
    })");
}
