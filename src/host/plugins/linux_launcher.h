#pragma once

#include "services/platform/launcher.h"

#include <QString>

#include <chrono>

// The launcher over the freedesktop tools: `xdg-mime` tells whether a program handles a
// scheme, `xdg-open` opens the link. Both run with an argument vector, without a shell.
//
// launch() waits up to its limit (3 s) for xdg-open to end: an exit status other than 0 is a
// failure (no program for the link, the program refused it). xdg-open still running at the
// limit has started the program itself on desktops where it waits for it: that counts as
// launched, and it is left running, in a session of its own, never killed and never ended
// with the app.
class LinuxLauncher : public Launcher
{
public:
    static constexpr std::chrono::milliseconds launchLimit{3000};

    // The tools by name (looked up in PATH) or by path (tests pass recorders).
    explicit LinuxLauncher(QString xdgOpen = QStringLiteral("xdg-open"),
                           QString xdgMime = QStringLiteral("xdg-mime"),
                           std::chrono::milliseconds limit = launchLimit);

    QCoro::Task<bool> canLaunch(QUrl url) override;
    QCoro::Task<bool> launch(QUrl url) override;

    // Links that may be handed over: absolute, with a scheme of letters, digits, "+", "-" and
    // "." that starts with a letter (so the argument can never read as an option); a file
    // link names an absolute path, which goes over as the argument itself.
    static bool isLaunchable(const QUrl &url);

private:
    QString m_xdgOpen;
    QString m_xdgMime;
    std::chrono::milliseconds m_limit;
};
