#pragma once

#include <QList>
#include <QString>

#include <gst/gst.h>

// Making and joining elements for the peer connection's send and receive branches.
namespace GstElements {

// A new element of the factory (floating); throws when GStreamer lacks it.
GstElement *make(const char *factory);
// A caps filter for the caps text.
GstElement *capsFilter(const QString &caps);
// Adds the elements to the bin, links them in order and starts them downstream first; throws
// when two cannot be linked.
void addChain(GstElement *bin, const QList<GstElement *> &chain);

} // namespace GstElements
