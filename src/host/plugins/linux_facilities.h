#pragma once

class PlatformRegistry;

// Registers the Linux implementations of the platform facilities, in the fixed order of the
// facility kinds (audio configuration, battery, connectivity, device information, file picker,
// file selector, notifications, key store, WebRTC, sounds, network details, app version,
// screen, preferences, tray, launcher, web view, window manager).
void registerLinuxFacilities(PlatformRegistry &registry);
