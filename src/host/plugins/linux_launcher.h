#pragma once

#include "services/platform/launcher.h"

#include <QString>

// The launcher over the freedesktop tools: `xdg-mime` tells whether a program handles a
// scheme, `xdg-open` opens the link. Both run with an argument vector, without a shell.
class LinuxLauncher : public Launcher
{
public:
    // The tools by name (looked up in PATH) or by path (tests pass recorders).
    explicit LinuxLauncher(QString xdgOpen = QStringLiteral("xdg-open"),
                           QString xdgMime = QStringLiteral("xdg-mime"));

    QCoro::Task<bool> canLaunch(QUrl url) override;
    QCoro::Task<bool> launch(QUrl url) override;

    // Links that may be handed over: absolute, with a scheme of letters, digits, "+", "-" and
    // "." that starts with a letter (so the argument can never read as an option); a file
    // link names an absolute path, which goes over as the argument itself.
    static bool isLaunchable(const QUrl &url);

private:
    QString m_xdgOpen;
    QString m_xdgMime;
};
