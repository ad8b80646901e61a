#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

// The plug-in's threads. The GUI thread only posts work and receives results: GStreamer's
// initialisation (a registry scan on a fresh cache), opening devices, switching cameras and
// tearing pipelines down (which waits for the streaming threads) run on the media worker, in
// the order they were asked for, so a new capture starts only after the previous call's devices
// are released; the call tones start and stop on a lane of their own beside it, so a slow sound
// server delays neither the window nor the microphone. GStreamer calls back on its streaming
// threads; whatever touches the engine's objects hops to the GUI thread at once. No teardown
// ever runs on a streaming thread.
namespace GstRuntime {

// The first initialisation scans every GStreamer plug-in when the registry cache is fresh.
inline constexpr std::chrono::seconds initLimit{60};
// Opening devices, listing them and switching cameras, once GStreamer runs.
inline constexpr std::chrono::seconds mediaLimit{10};
// A teardown that takes longer is left to itself (see tearDown).
inline constexpr std::chrono::seconds teardownLimit{5};

// Starts GStreamer's initialisation on the media worker (once); returns at once. GUI thread.
void start();
// Finishes once GStreamer is initialised; fails when that did not happen within initLimit or
// failed. GUI thread; nothing of GStreamer may be called there before.
QCoro::Task<> initialized();
// Initialises GStreamer on the calling worker thread, or waits for the initialisation under way
// on another one. Whether it succeeded.
bool initializeHere();

// Runs the function on the GUI thread (queued, also when called there).
void onGui(std::function<void()> function);
// Runs the function on the media worker, after everything asked of it before.
void onWorker(std::function<void()> function);
// Runs the function on the tones' lane, after everything asked of it before.
void onTones(std::function<void()> function);

// Runs a teardown on the media worker or the tones' lane, after everything asked of it before.
// One that takes longer than teardownLimit (a pipeline whose stop hangs on a wedged device or
// sound server) cannot hold up the lane: it is left running on its thread, its pipeline leaked,
// and logged once with `what` (which names the devices it may still hold); the lane goes on.
void tearDownOnWorker(const QString &what, std::function<void()> teardown);
void tearDownOnTones(const QString &what, std::function<void()> teardown);

// A warning of the plug-in's developer log, written on the GUI thread; from any thread.
void logWarning(const QString &line);

} // namespace GstRuntime
