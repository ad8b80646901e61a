// The network-security banner over the app, and its Wi-Fi question.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/onboarding/welcome_screen.h"
#include "services/net/network_resilience.h"
#include "widgets/security/ssid_permission_dialog.h"

namespace {

// The breaker opens as it would after a failed request.
void galleryBreakerOpens(NetworkErrorCategory category)
{
    CircuitBreakerEvent event;
    event.state = CircuitState::open;
    event.category = category;
    event.timestamp = QDateTime::currentDateTime();
    Q_EMIT NetworkResilience::instance().events(event);
}

} // namespace

GALLERY_ENTRY(bannerTlsInterception, "banner_tls_interception")
{
    scene.push(new WelcomeScreen());
    galleryBreakerOpens(NetworkErrorCategory::tlsInterception);
}

GALLERY_ENTRY(bannerDnsFailure, "banner_dns_failure")
{
    scene.push(new WelcomeScreen());
    galleryBreakerOpens(NetworkErrorCategory::dnsFailure);
}

GALLERY_ENTRY(bannerSlowNetwork, "banner_slow_network")
{
    scene.push(new WelcomeScreen());
    galleryBreakerOpens(NetworkErrorCategory::timeout);
}

GALLERY_ENTRY(dialogSsidPermission, "dialog_ssid_permission")
{
    scene.push(new WelcomeScreen());
    scene.showDialog(new SsidPermissionDialog(), DialogOptions{.dismissible = false});
}
