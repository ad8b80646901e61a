#include "services/chat/new_device_login_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

NewDeviceLoginEvent NewDeviceLoginEvent::fromJson(const nlohmann::ordered_json &frame)
{
    NewDeviceLoginEvent event;
    event.deviceName = Fields::text(frame, "device_name", event.deviceName);
    event.ipAddress = Fields::text(frame, "ip_address", event.ipAddress);
    Fields::checkText(frame, "platform");
    Fields::checkText(frame, "timestamp");
    return event;
}
