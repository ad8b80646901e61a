#pragma once

// The engine's development cameras: two moving test patterns ("Test pattern 1" and "Test
// pattern 2") stand in for the machine's cameras, and either can be made to fail to link, as a
// camera whose pictures the pipeline does not take. Each call reloads the settings; the engine
// reads them when it opens or switches a camera.
namespace TestCameras {

// `unlinkable` is the pattern (1 or 2) that fails to link, or 0 for none.
void usePatterns(int unlinkable = 0);
// The machine's own cameras again.
void reset();

} // namespace TestCameras
