#pragma once

#include <QString>

// Development stand-ins for the call engine, which reads no settings of its own: the calls
// service hands them in with every capture request, connection and camera switch, from the
// development overrides of the settings. All off in the build users run.
struct CallEngineOverrides
{
    // The one local address ICE gathers candidates on (tests keep every candidate on
    // 127.0.0.1); empty for every address.
    QString iceLocalAddress;
    // Two moving test patterns stand in for the cameras.
    bool testCameraPatterns = false;
    // The pattern camera (1 or 2) whose pictures the pipeline cannot take, or 0.
    int unlinkableTestCamera = 0;
    // While the file this names exists, the teardown of a call's pipeline hangs, as a wedged
    // device's would; empty for none.
    QString teardownHold;
};
