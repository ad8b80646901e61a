#pragma once

#include "services/platform/call_engine_overrides.h"

#include <QList>
#include <QString>

#include <gst/gst.h>

class GstDevices;

// Which stand-ins for cameras development asks for; taken from what the caller handed in on
// the GUI thread and handed on to the worker.
struct GstTestCameras
{
    bool patterns = false;
    // The pattern camera (1 or 2) whose pictures the pipeline cannot take, or 0.
    int unlinkable = 0;

    static GstTestCameras from(const CallEngineOverrides &development);
};

// One camera a capture can open: a device of the monitor, or in development one of two moving
// test patterns.
struct GstCamera
{
    QString id;
    QString label;
    GstDevice *device = nullptr; // owned by the GstDevices it was listed from
    int pattern = 0;             // 1 or 2 for a test pattern
    bool unlinkable = false;

    // The cameras in order: the test patterns when development asks for them, else the
    // monitor's cameras. Runs on the worker.
    static QList<GstCamera> list(const GstDevices &devices, const GstTestCameras &test);
    // A new source element for the camera (floating); throws when none can be made.
    GstElement *createSource() const;
    // What its source is filtered to before the conversion.
    const char *sourceCaps() const;
};
