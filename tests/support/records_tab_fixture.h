#pragma once

#include "l10n/app_localizations.h"
#include "services/platform/launcher.h"
#include "services/platform/pdf_renderer.h"
#include "services/platform/platform_registry.h"
#include "support/fake_launcher.h"
#include "support/fake_pdf_renderer.h"
#include "support/member_session_fixture.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "support/scoped_user_dirs.h"
#include "support/tab_host_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// What the record tabs' tests share: a signed-in member with the fake backend behind the real
// REST client, a home of the test's own (its download folder named in user-dirs.dirs), a launcher
// that records what it opened, a stand-in PDF renderer for the file viewer, and a navigator on
// which a tab is shown inside a stand-in profile dialog.
class RecordsTabFixture : public MemberSessionFixture
{
protected:
    void SetUp() override
    {
        MemberSessionFixture::SetUp();
        catalogue.emplace();
        l10n = catalogue->texts();
        dirs.emplace();
        launcher->launchableSchemes = {QStringLiteral("file")};
        PlatformRegistry::instance().set<Launcher>(launcher);
        PlatformRegistry::instance().set<PdfRenderer>(pdfRenderer);
        navigator = showNavigator(window, {900, 800}, new Page());
    }

    void TearDown() override
    {
        delete navigator;
        PlatformRegistry::instance().remove<Launcher>();
        PlatformRegistry::instance().remove<PdfRenderer>();
        dirs.reset();
        catalogue.reset();
        MemberSessionFixture::TearDown();
    }

    void answer(const QByteArray &method, const char *path, const QByteArray &body,
                int status = 200)
    {
        backend.setRoute(method, QString::fromLatin1(path), FakeResponse::json(body, status));
    }

    // Shows the tab inside a stand-in profile dialog, as the profile dialog will.
    TabHostDialog *host(QWidget *tab)
    {
        auto *dialog = new TabHostDialog(QStringLiteral("Profil"), tab);
        navigator->showDialog(dialog, DialogOptions{true, DialogPlacement::FullScreen});
        return dialog;
    }

    Snackbar *snackbar() const { return navigator->snackbar(); }

    static bool labelShown(const QWidget *root, const QString &text)
    {
        for (const QLabel *label : root->findChildren<QLabel *>()) {
            if (label->text() == text && label->isVisibleTo(root->window()))
                return true;
        }
        return false;
    }

    std::optional<ScopedCatalogue> catalogue;
    const AppLocalizations *l10n = nullptr;
    std::optional<ScopedUserDirs> dirs;
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<FakePdfRenderer> pdfRenderer = std::make_shared<FakePdfRenderer>();
    QWidget window;
    Navigator *navigator = nullptr;
};
