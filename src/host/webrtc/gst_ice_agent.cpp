#include "gst_ice_agent.h"

#include "webrtc_text.h"

#include <QLoggingCategory>

#include <gst/webrtc/webrtc.h>

#include <agent.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

Q_LOGGING_CATEGORY(gstIceLog, "kalvoro.webrtc")

namespace GstIceAgent {

void configure(GstElement *webrtc, const PeerConnectionConfiguration &configuration)
{
    const QString &bundle = configuration.bundlePolicy;
    g_object_set(webrtc, "bundle-policy",
                 bundle == QLatin1String("balanced")     ? GST_WEBRTC_BUNDLE_POLICY_BALANCED
                 : bundle == QLatin1String("max-compat") ? GST_WEBRTC_BUNDLE_POLICY_MAX_COMPAT
                                                         : GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE,
                 "ice-transport-policy",
                 configuration.iceTransportPolicy == QLatin1String("all")
                     ? GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL
                     : GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY,
                 nullptr);
    bool stunSet = false;
    for (const IceServer &server : configuration.iceServers) {
        for (const QString &url : server.urls) {
            const QString turn = WebRtcText::turnUri(url, server.username, server.credential);
            if (!turn.isEmpty()) {
                gboolean added = FALSE;
                g_signal_emit_by_name(webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
                if (!added)
                    qCWarning(gstIceLog) << "relay server refused:" << url;
                continue;
            }
            const QString stun = WebRtcText::stunUri(url);
            if (!stun.isEmpty() && !stunSet) {
                g_object_set(webrtc, "stun-server", stun.toUtf8().constData(), nullptr);
                stunSet = true;
            }
        }
    }
    // Development: gather on one address only (tests keep every candidate on loopback).
    const QString localAddress = configuration.development.iceLocalAddress;
    if (!localAddress.isEmpty()) {
        GObject *agent = nullptr;
        g_object_get(webrtc, "ice-agent", &agent, nullptr);
        if (agent) {
            gboolean added = FALSE;
            g_signal_emit_by_name(agent, "add-local-ip-address", localAddress.toUtf8().constData(),
                                  &added);
            g_object_unref(agent);
        }
    }
}

void close(GstElement *webrtc)
{
    GObject *ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    NiceAgent *agent = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        g_object_get(ice, "agent", &agent, nullptr);
    g_object_unref(ice);
    if (!agent)
        return;
    struct Closing
    {
        std::mutex mutex;
        std::condition_variable done;
        bool closed = false;
    };
    auto closing = std::make_shared<Closing>();
    nice_agent_close_async(
        agent,
        [](GObject *, GAsyncResult *, gpointer data) {
            auto *state = static_cast<std::shared_ptr<Closing> *>(data);
            {
                const std::lock_guard lock((*state)->mutex);
                (*state)->closed = true;
            }
            (*state)->done.notify_all();
            delete state;
        },
        new std::shared_ptr<Closing>(closing));
    std::unique_lock lock(closing->mutex);
    closing->done.wait_for(lock, std::chrono::seconds(2), [&] { return closing->closed; });
    lock.unlock();
    g_object_unref(agent);
}

} // namespace GstIceAgent
