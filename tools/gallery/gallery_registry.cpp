#include "gallery_registry.h"

#include <algorithm>
#include <cstdio>

GalleryRegistry &GalleryRegistry::instance()
{
    static GalleryRegistry registry;
    return registry;
}

bool GalleryRegistry::add(const QString &name, Render render)
{
    for (const Entry &entry : m_entries) {
        if (entry.name == name) {
            std::fprintf(stderr, "[Gallery] duplicate entry %s\n", name.toUtf8().constData());
            return false;
        }
    }
    m_entries.push_back(Entry{name, std::move(render)});
    return true;
}

std::vector<GalleryRegistry::Entry> GalleryRegistry::entries() const
{
    std::vector<Entry> sorted = m_entries;
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return sorted;
}
