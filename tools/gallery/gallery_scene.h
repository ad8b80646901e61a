#pragma once

#include "widgets/kit/dialog_options.h"

#include <QString>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class Navigator;
class QDialog;
class QWidget;
class SignedInSession;

// What a render function gets: the window as the app shows it (the navigator inside the
// network-security banner) at the chosen width, in the chosen language.
class GalleryScene
{
public:
    GalleryScene(QWidget *window, Navigator *navigator, QString language);

    QWidget *window() const { return m_window; }
    Navigator *navigator() const { return m_navigator; }
    QString language() const { return m_language; }
    int width() const;

    void push(QWidget *page);
    void showDialog(QDialog *dialog, DialogOptions options = {});

    // A sample text of the gallery's own in the scene's language (English when the language
    // is not listed). Pages of the app take their texts from the catalogue instead.
    QString text(std::initializer_list<std::pair<const char *, const char *>> byLanguage) const;

    // A signed-in member's session that runs nothing (no requests, no socket), for the
    // dashboard and the live chat; it lives as long as the scene's window.
    SignedInSession &stillSession(const QString &status = QStringLiteral("active"));

    // Keeps `held` (a stand-in for a client, a rig) until the scene is done, after the capture.
    template <typename T> T &hold(std::unique_ptr<T> held)
    {
        T &kept = *held;
        m_held.push_back(std::shared_ptr<void>(std::move(held)));
        return kept;
    }

    // Lets timers and animations run this long before the capture.
    void settle(std::chrono::milliseconds duration) { m_settle = duration; }
    std::chrono::milliseconds settleTime() const { return m_settle; }

private:
    QWidget *m_window;
    Navigator *m_navigator;
    QString m_language;
    std::chrono::milliseconds m_settle{0};
    std::vector<std::shared_ptr<void>> m_held;
};
