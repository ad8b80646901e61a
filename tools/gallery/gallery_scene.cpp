#include "gallery_scene.h"

#include "widgets/kit/navigator.h"

#include <QWidget>

GalleryScene::GalleryScene(QWidget *window, Navigator *navigator, QString language)
    : m_window(window)
    , m_navigator(navigator)
    , m_language(std::move(language))
{}

int GalleryScene::width() const
{
    return m_window->width();
}

void GalleryScene::push(QWidget *page)
{
    m_navigator->push(page);
}

void GalleryScene::showDialog(QDialog *dialog, DialogOptions options)
{
    m_navigator->showDialog(dialog, options);
}

QString
GalleryScene::text(std::initializer_list<std::pair<const char *, const char *>> byLanguage) const
{
    const char *english = nullptr;
    for (const auto &[code, text] : byLanguage) {
        if (m_language == QLatin1String(code))
            return QString::fromUtf8(text);
        if (QLatin1String(code) == QLatin1String("en"))
            english = text;
    }
    if (english)
        return QString::fromUtf8(english);
    return byLanguage.size() > 0 ? QString::fromUtf8(byLanguage.begin()->second) : QString();
}
