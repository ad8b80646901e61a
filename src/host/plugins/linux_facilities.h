#pragma once

class PlatformRegistry;

// Registers the Linux implementations of the platform facilities, in the fixed order of the
// facility kinds: audio configuration, battery, connectivity, device information, file picker,
// file selector, notifications, key store, WebRTC, short sounds, network details, app version,
// screen information, preferences, tray, launcher, web view, window manager; then the process
// runner and the installer image used by updates, the camera permission asked before a video
// call, and the PDF renderer of the file viewer. None of them touches the system yet.
void registerLinuxFacilities(PlatformRegistry &registry);
