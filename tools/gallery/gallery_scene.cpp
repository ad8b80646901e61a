#include "gallery_scene.h"

#include "services/session/signed_in_session.h"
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

SignedInSession &GalleryScene::stillSession(const QString &status)
{
    LoginMember member;
    member.name = QStringLiteral("Erika Mustermann");
    member.mitgliedernummer = QStringLiteral("M12345");
    member.email = QStringLiteral("erika@example.org");
    member.status = status;
    // A child of the window made after its navigator: the pages that show it go first.
    return *new SignedInSession(member, SignedInSession::Mode::Still, m_window);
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
