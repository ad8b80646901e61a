#pragma once

#include <QString>

#include <functional>
#include <vector>

class GalleryScene;

// The named render functions of the gallery. An entry builds one state of a page or dialog in
// the scene it is given; the gallery then captures the window. Add entries with GALLERY_ENTRY
// in a gallery_<area>.cpp of this folder:
//
//     GALLERY_ENTRY(welcomeScreen, "screen_welcome")
//     {
//         scene.push(new WelcomeScreen());
//     }
//
// Names become file names: lower case, digits and underscores.
class GalleryRegistry
{
public:
    using Render = std::function<void(GalleryScene &scene)>;
    struct Entry
    {
        QString name;
        Render render;
    };

    static GalleryRegistry &instance();

    bool add(const QString &name, Render render);
    // In name order.
    std::vector<Entry> entries() const;

private:
    std::vector<Entry> m_entries;
};

#define GALLERY_ENTRY(identifier, name)                                                            \
    static void galleryRender_##identifier(GalleryScene &scene);                                   \
    [[maybe_unused]] static const bool galleryRegistered_##identifier =                            \
        GalleryRegistry::instance().add(QStringLiteral(name), &galleryRender_##identifier);        \
    static void galleryRender_##identifier([[maybe_unused]] GalleryScene &scene)
