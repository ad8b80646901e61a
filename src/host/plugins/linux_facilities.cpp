#include "plugins/linux_facilities.h"

#include "plugins/linux_app_version.h"
#include "plugins/linux_audio_configuration.h"
#include "plugins/linux_battery.h"
#include "plugins/linux_camera_permission.h"
#include "plugins/linux_connectivity.h"
#include "plugins/linux_desktop_notifications.h"
#include "plugins/linux_device_information.h"
#include "plugins/linux_file_picker.h"
#include "plugins/linux_file_selector.h"
#include "plugins/linux_installer_image.h"
#include "plugins/linux_launcher.h"
#include "plugins/linux_network_details.h"
#include "plugins/linux_pdf_renderer.h"
#include "plugins/linux_preferences_store.h"
#include "plugins/linux_process_runner.h"
#include "plugins/linux_screen_information.h"
#include "plugins/linux_secure_key_store.h"
#include "plugins/linux_short_sound_player.h"
#include "plugins/linux_system_tray.h"
#include "plugins/linux_web_view.h"
#include "plugins/linux_webrtc_engine.h"
#include "plugins/linux_window_manager.h"
#include "plugins/webrtc_plugin_loader.h"
#include "services/platform/platform_registry.h"

void registerLinuxFacilities(PlatformRegistry &registry)
{
    // In the fixed order of the facility kinds; none of them touches the system yet.
    registry.set<AudioConfiguration>(std::make_shared<LinuxAudioConfiguration>());
    registry.set<Battery>(std::make_shared<LinuxBattery>());
    registry.set<Connectivity>(std::make_shared<LinuxConnectivity>());
    registry.set<DeviceInformation>(std::make_shared<LinuxDeviceInformation>());
    registry.set<FilePicker>(std::make_shared<LinuxFilePicker>());
    registry.set<FileSelector>(std::make_shared<LinuxFileSelector>());
    registry.set<DesktopNotifications>(std::make_shared<LinuxDesktopNotifications>());
    registry.set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
    // Both only remember where the plug-in is; GStreamer is loaded with the first call or tone.
    const auto webrtc = std::make_shared<WebRtcPluginLoader>();
    registry.set<WebRtcEngine>(std::make_shared<LinuxWebRtcEngine>(webrtc));
    registry.set<ShortSoundPlayer>(std::make_shared<LinuxShortSoundPlayer>(webrtc));
    registry.set<NetworkDetails>(std::make_shared<LinuxNetworkDetails>());
    registry.set<AppVersion>(std::make_shared<LinuxAppVersion>());
    registry.set<ScreenInformation>(std::make_shared<LinuxScreenInformation>());
    registry.set<PreferencesStore>(std::make_shared<LinuxPreferencesStore>());
    registry.set<SystemTray>(std::make_shared<LinuxSystemTray>());
    registry.set<Launcher>(std::make_shared<LinuxLauncher>());
    // Only remembers where the engine is; QtWebEngine is loaded when a page first opens.
    registry.set<WebView>(std::make_shared<LinuxWebView>());
    registry.set<WindowManager>(std::make_shared<LinuxWindowManager>());
    // The layers used by updates.
    registry.set<ProcessRunner>(std::make_shared<LinuxProcessRunner>());
    registry.set<InstallerImage>(std::make_shared<LinuxInstallerImage>());
    // Asked before a video call; grants at once here.
    registry.set<CameraPermission>(std::make_shared<LinuxCameraPermission>());
    // Only remembers where the renderer is; Poppler is loaded when the first PDF opens.
    registry.set<PdfRenderer>(std::make_shared<LinuxPdfRenderer>());
}
