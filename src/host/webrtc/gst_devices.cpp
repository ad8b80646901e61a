#include "gst_devices.h"

namespace {

bool deviceFlag(GstDevice *device, const char *key)
{
    GstStructure *properties = gst_device_get_properties(device);
    gboolean flag = FALSE;
    if (properties) {
        gst_structure_get_boolean(properties, key, &flag);
        gst_structure_free(properties);
    }
    return flag;
}

QString deviceText(GstDevice *device, const char *key)
{
    GstStructure *properties = gst_device_get_properties(device);
    QString text;
    if (properties) {
        if (const gchar *value = gst_structure_get_string(properties, key))
            text = QString::fromUtf8(value);
        gst_structure_free(properties);
    }
    return text;
}

} // namespace

GstDevices::GstDevices()
{
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    // Without start() the providers only probe once, which is all a capture needs.
    GList *devices = gst_device_monitor_get_devices(monitor);
    for (GList *item = devices; item; item = item->next) {
        auto *device = GST_DEVICE(item->data);
        if (gst_device_has_classes(device, "Audio/Source")) {
            if (deviceText(device, "device.class") == QLatin1String("monitor")) {
                gst_object_unref(device);
                continue;
            }
            m_microphones.append(device);
        } else if (gst_device_has_classes(device, "Audio/Sink")) {
            m_speakers.append(device);
        } else if (gst_device_has_classes(device, "Video/Source")) {
            m_cameras.append(device);
        } else {
            gst_object_unref(device);
        }
    }
    g_list_free(devices);
    gst_object_unref(monitor);
}

GstDevices::~GstDevices()
{
    for (const auto &list : {m_microphones, m_speakers, m_cameras}) {
        for (GstDevice *device : list)
            gst_object_unref(device);
    }
}

GstDevice *GstDevices::microphone() const
{
    for (GstDevice *device : m_microphones) {
        if (deviceFlag(device, "is-default"))
            return device;
    }
    return m_microphones.isEmpty() ? nullptr : m_microphones.first();
}

QList<MediaDeviceInfo> GstDevices::list() const
{
    QList<MediaDeviceInfo> devices;
    const std::pair<const QList<GstDevice *> *, const char *> kinds[] = {
        {&m_microphones, "audioinput"}, {&m_speakers, "audiooutput"}, {&m_cameras, "videoinput"}};
    for (const auto &[list, kind] : kinds) {
        for (GstDevice *device : *list)
            devices.append({QString::fromLatin1(kind), label(device), deviceId(device)});
    }
    return devices;
}

QString GstDevices::deviceId(GstDevice *device)
{
    for (const char *key : {"device.path", "api.v4l2.path", "object.path"}) {
        const QString path = deviceText(device, key);
        if (!path.isEmpty())
            return path;
    }
    QString id;
    if (GstElement *element = gst_device_create_element(device, nullptr)) {
        gst_object_ref_sink(element);
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "device")) {
            gchar *value = nullptr;
            g_object_get(element, "device", &value, nullptr);
            id = QString::fromUtf8(value ? value : "");
            g_free(value);
        }
        gst_object_unref(element);
    }
    return id.isEmpty() ? label(device) : id;
}

QString GstDevices::label(GstDevice *device)
{
    gchar *name = gst_device_get_display_name(device);
    const QString text = QString::fromUtf8(name ? name : "");
    g_free(name);
    return text;
}
