#include "gst_elements.h"

#include <stdexcept>
#include <string>

namespace GstElements {

GstElement *make(const char *factory)
{
    GstElement *made = gst_element_factory_make(factory, nullptr);
    if (!made)
        throw std::runtime_error(std::string("GStreamer element missing: ") + factory);
    return made;
}

GstElement *capsFilter(const QString &caps)
{
    GstElement *filter = make("capsfilter");
    GstCaps *parsed = gst_caps_from_string(caps.toUtf8().constData());
    g_object_set(filter, "caps", parsed, nullptr);
    gst_caps_unref(parsed);
    return filter;
}

void addChain(GstElement *bin, const QList<GstElement *> &chain)
{
    for (GstElement *made : chain)
        gst_bin_add(GST_BIN(bin), made);
    for (int i = 1; i < chain.size(); ++i) {
        if (!gst_element_link(chain.at(i - 1), chain.at(i))) {
            throw std::runtime_error(std::string("cannot link ") + GST_ELEMENT_NAME(chain.at(i - 1))
                                     + " to " + GST_ELEMENT_NAME(chain.at(i)));
        }
    }
    for (auto it = chain.crbegin(); it != chain.crend(); ++it)
        gst_element_sync_state_with_parent(*it);
}

} // namespace GstElements
