#include "fake_backend.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/core/app_settings.h"
#include "services/net/http_request.h"
#include "services/platform/platform_registry.h"
#include "services/updates/update_service.h"
#include "support/backend_environment.h"
#include "support/fake_installer_image.h"
#include "support/fake_storage.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/app_updates.h"
#include "widgets/kit/dialog_overlay.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/updates/update_dialog.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

class UpdateDialogTest : public ::testing::Test
{
protected:
    static constexpr const char *kManifest =
        "/kalvoro/mitglieder/releases/latest/download/version_mitglieder_macos.json";
    static constexpr const char *kImage = "/kalvoro/download/update.dmg";

    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::System, QStringLiteral("/kalvoro"));
        UpdateService::resetForTests();
        UpdateService::setCurrentVersionForTests(QStringLiteral("1.4.2"));
        UpdateService::instance().setDownloadDirectoryForTests(dir.path() + "/updates");
        PlatformRegistry::instance().set<InstallerImage>(installer);
        catalogue.emplace();
        l10n = catalogue->texts();

        image = QByteArray(200 * 1024, 'k');
        backend.setRoute("GET", QString::fromLatin1(kImage), FakeResponse::json(image));
        navigator = showNavigator(window, {900, 700}, new Page());
    }

    void TearDown() override
    {
        HttpRequest::setStallLimitForTests(std::nullopt);
        delete navigator;
        catalogue.reset();
        PlatformRegistry::instance().remove<InstallerImage>();
        UpdateService::resetForTests();
        environment.reset();
    }

    UpdateInfo info(bool forced = false, std::optional<QString> sha256 = {}) const
    {
        UpdateInfo update;
        update.version = QStringLiteral("1.5.0");
        update.downloadUrl = backend.baseUrl() + QLatin1String(kImage);
        update.changelog = QStringLiteral("Neue Termine\n<b>kein Markup</b>");
        update.forceUpdate = forced;
        update.sha256 = sha256 ? sha256 : digest(image);
        return update;
    }

    static QString digest(const QByteArray &bytes)
    {
        return QString::fromLatin1(
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    UpdateDialog *show(const UpdateInfo &update)
    {
        auto *dialog = new UpdateDialog(update);
        navigator->showDialog(dialog, DialogOptions{!update.forceUpdate});
        return dialog;
    }

    template <typename T> static T *part(UpdateDialog *dialog, const char *name)
    {
        return dialog->findChild<T *>(QString::fromLatin1(name));
    }

    static bool visible(QWidget *widget) { return widget && widget->isVisibleTo(widget->window()); }

    static bool labelShown(UpdateDialog *dialog, const QString &text)
    {
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->text() == text && visible(label))
                return true;
        }
        return false;
    }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    QTemporaryDir dir;
    QByteArray image;
    std::shared_ptr<FakeInstallerImage> installer = std::make_shared<FakeInstallerImage>();
    std::optional<ScopedCatalogue> catalogue;
    const AppLocalizations *l10n = nullptr;
    QWidget window;
    Navigator *navigator = nullptr;
};

TEST_F(UpdateDialogTest, OffersTheReleaseWithItsChangesAndTheRunningVersion)
{
    UpdateDialog *dialog = show(info());
    EXPECT_TRUE(labelShown(dialog, QStringLiteral("Eine neue Version ist verfügbar: 1.5.0")));
    EXPECT_TRUE(labelShown(dialog, QStringLiteral("Aktuelle Version: 1.4.2")));
    EXPECT_TRUE(labelShown(dialog, l10n->changes()));
    // The change text comes from the release host and is shown as it stands.
    EXPECT_TRUE(labelShown(dialog, QStringLiteral("Neue Termine\n<b>kein Markup</b>")));
    EXPECT_TRUE(visible(part<QPushButton>(dialog, "updateLater")));
    EXPECT_TRUE(visible(part<QPushButton>(dialog, "updateNow")));
    EXPECT_FALSE(visible(part<QProgressBar>(dialog, "updateProgress")));
    EXPECT_FALSE(dialog->showsAutoUpdatePrompt());

    UpdateInfo plain = info(true);
    plain.changelog.clear();
    UpdateDialog *forced = show(plain);
    EXPECT_FALSE(labelShown(forced, l10n->changes()));
    EXPECT_FALSE(visible(part<QPushButton>(forced, "updateLater")));
    EXPECT_TRUE(visible(part<QPushButton>(forced, "updateNow")));
}

TEST_F(UpdateDialogTest, DownloadsVerifiesAndHandsTheImageToTheInstaller)
{
    FakeStorage storage;
    UpdateDialog *dialog = show(info());
    QList<double> seen;
    QObject::connect(part<QProgressBar>(dialog, "updateProgress"), &QProgressBar::valueChanged,
                     dialog, [&seen](int value) { seen << value / 1000.0; });
    QString textWhenHandedOver;
    installer->onOpen = [&](const QString &) {
        textWhenHandedOver = part<QLabel>(dialog, "updateProgressText")->text();
    };

    part<QPushButton>(dialog, "updateNow")->click();
    EXPECT_TRUE(dialog->isDownloading());
    EXPECT_TRUE(visible(part<QPushButton>(dialog, "updateDownloading")));
    EXPECT_FALSE(visible(part<QPushButton>(dialog, "updateNow")));
    EXPECT_FALSE(visible(part<QPushButton>(dialog, "updateLater")));
    ASSERT_TRUE(waitUntil([&] { return !installer->opened.isEmpty(); }, 10s));

    EXPECT_EQ(installer->opened.first(), dir.path() + "/updates/kalvoroev_mitglied_update.dmg");
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_DOUBLE_EQ(dialog->progress(), 1.0);
    EXPECT_EQ(textWhenHandedOver, l10n->installationStarting());
    // Handed over: the dialog stays in its downloading look.
    spinFor(50ms);
    EXPECT_TRUE(dialog->isDownloading());
    EXPECT_FALSE(dialog->hasFailed());
    EXPECT_TRUE(labelShown(dialog, l10n->appWillRestart()));
    // Automatic updates are never offered here, so their preferences stay unwritten.
    EXPECT_TRUE(storage.preferences->values.isEmpty());
}

TEST_F(UpdateDialogTest, EveryFailureEndsInTheDownloadFailedText)
{
    FakeResponse truncated = FakeResponse::json(image);
    truncated.truncateAfter = 4096;
    const struct
    {
        const char *name;
        std::optional<QString> sha256;
        FakeResponse response;
        bool installerAnswer;
        bool installerThrows;
    } cases[] = {
        {"no digest", QString(), FakeResponse::json(image), true, false},
        {"wrong digest", digest("other"), FakeResponse::json(image), true, false},
        {"truncated", std::nullopt, truncated, true, false},
        {"missing image", std::nullopt, FakeResponse::json("gone", 404), true, false},
        // Linux: the installer layer cannot install a disk image.
        {"installer cannot install", std::nullopt, FakeResponse::json(image), false, false},
        {"installer does not start", std::nullopt, FakeResponse::json(image), true, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        backend.setRoute("GET", QString::fromLatin1(kImage), row.response);
        installer->answer = row.installerAnswer;
        installer->fail = row.installerThrows;
        UpdateDialog *dialog = show(info(false, row.sha256));

        part<QPushButton>(dialog, "updateNow")->click();
        ASSERT_TRUE(waitUntil([&] { return dialog->hasFailed(); }, 10s));

        EXPECT_FALSE(dialog->isDownloading());
        EXPECT_TRUE(labelShown(dialog, l10n->downloadFailed()));
        EXPECT_TRUE(visible(part<QPushButton>(dialog, "updateNow")));
        EXPECT_TRUE(visible(part<QPushButton>(dialog, "updateLater")));
        EXPECT_FALSE(visible(part<QPushButton>(dialog, "updateDownloading")));
        dialog->reject();
    }
}

TEST_F(UpdateDialogTest, AForcedUpdateWhoseHostStallsOffersToTryAgain)
{
    // A forced update cannot be closed: a download that waited for ever would lock the window.
    HttpRequest::setStallLimitForTests(300ms);
    FakeResponse half = FakeResponse::json(image);
    half.stallAfter = image.size() / 2;
    backend.setRoute("GET", QString::fromLatin1(kImage), half);
    UpdateDialog *dialog = show(info(true));

    part<QPushButton>(dialog, "updateNow")->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->hasFailed(); }, 10s));
    EXPECT_FALSE(dialog->isDownloading());
    EXPECT_TRUE(labelShown(dialog, l10n->downloadFailed()));
    EXPECT_TRUE(visible(part<QPushButton>(dialog, "updateNow")));
    EXPECT_FALSE(visible(part<QPushButton>(dialog, "updateLater")));
    EXPECT_TRUE(installer->opened.isEmpty());

    // The host is back: the same button tries again and the update goes through.
    backend.setRoute("GET", QString::fromLatin1(kImage), FakeResponse::json(image));
    part<QPushButton>(dialog, "updateNow")->click();
    ASSERT_TRUE(waitUntil([&] { return !installer->opened.isEmpty(); }, 10s));
}

TEST_F(UpdateDialogTest, RetryClearsTheFailureAndAnUnmeasuredDownloadShowsNoProgress)
{
    backend.setRoute("GET", QString::fromLatin1(kImage), FakeResponse::json("gone", 404));
    UpdateDialog *dialog = show(info());
    part<QPushButton>(dialog, "updateNow")->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->hasFailed(); }, 10s));

    FakeResponse chunked = FakeResponse::json(image);
    chunked.chunked = true;
    backend.setRoute("GET", QString::fromLatin1(kImage), chunked);
    QString textWhenHandedOver;
    installer->onOpen = [&](const QString &) {
        textWhenHandedOver = part<QLabel>(dialog, "updateProgressText")->text();
    };
    part<QPushButton>(dialog, "updateNow")->click();
    EXPECT_FALSE(dialog->hasFailed()) << "the failure text goes when the new try starts";
    EXPECT_FALSE(labelShown(dialog, l10n->downloadFailed()));
    ASSERT_TRUE(waitUntil([&] { return !installer->opened.isEmpty(); }, 10s));
    EXPECT_EQ(textWhenHandedOver, l10n->downloadProgress(QStringLiteral("0")));
    EXPECT_EQ(part<QProgressBar>(dialog, "updateProgress")->value(), 0);
}

TEST_F(UpdateDialogTest, ClosingDuringTheDownloadDoesNotStopIt)
{
    FakeResponse slow = FakeResponse::json(image);
    slow.delayMs = 300;
    backend.setRoute("GET", QString::fromLatin1(kImage), slow);
    QPointer<UpdateDialog> dialog = show(info());
    part<QPushButton>(dialog, "updateNow")->click();
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    ASSERT_TRUE(waitUntil([&] { return !installer->opened.isEmpty(); }, 10s));
}

TEST_F(UpdateDialogTest, TheCheckOpensTheDialogOnlyForANewerRelease)
{
    const QString manifest = QString::fromLatin1(kManifest);
    QWidget *page = navigator->top();
    const auto dialogs = [&] { return window.findChildren<UpdateDialog *>(); };

    for (const FakeResponse &nothing :
         {FakeResponse::json(
              R"({"version":"1.4.2","build_number":10402,"download_url":"https://x/u"})"),
          FakeResponse::json("{}", 500)}) {
        backend.setRoute("GET", manifest, nothing);
        runTask(checkAndShowUpdateDialog(page));
        EXPECT_TRUE(dialogs().isEmpty());
    }

    backend.setRoute("GET", manifest,
                     FakeResponse::json(R"({"version":"1.5.0","build_number":10500,)"
                                        R"("download_url":"https://x/u","force_update":true})"));
    runTask(checkAndShowUpdateDialog(page));
    ASSERT_EQ(dialogs().size(), 1);
    auto *overlay = qobject_cast<DialogOverlay *>(dialogs().first()->parentWidget());
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->options().dismissible) << "a forced release cannot be closed beside it";
    dialogs().first()->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    backend.setRoute("GET", manifest,
                     FakeResponse::json(R"({"version":"1.5.0",)"
                                        R"("build_number":10500,)"
                                        R"("download_url":"https://x/u"})"));
    runTask(checkAndShowUpdateDialog(page));
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_TRUE(
        qobject_cast<DialogOverlay *>(dialogs().first()->parentWidget())->options().dismissible);
    dialogs().first()->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A page closed while the check runs gets no dialog.
    FakeResponse slow = FakeResponse::json(R"({"version":"1.5.0","build_number":10500,)"
                                           R"("download_url":"https://x/u"})");
    slow.delayMs = 300;
    backend.setRoute("GET", manifest, slow);
    bool done = false;
    auto running = awaitInto(checkAndShowUpdateDialog(page), &done);
    navigator->replaceTop(new Page());
    ASSERT_TRUE(waitUntil([&] { return done; }, 5s));
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(UpdateDialogTest, TheFootersReachTheUpdateServiceThroughAppUpdates)
{
    const QString manifest = QString::fromLatin1(kManifest);
    AppUpdates &updates = AppUpdates::instance();
    EXPECT_EQ(updates.currentVersion(), QStringLiteral("1.4.2"));

    backend.setRoute("GET", manifest,
                     FakeResponse::json(R"({"version":"1.5.0","build_number":10500,)"
                                        R"("download_url":"https://x/u","force_update":true})"));
    const auto checked = runTask(updates.checkForUpdate());
    ASSERT_TRUE(checked);
    const std::optional<AppUpdates::Offer> &offer = checked.value();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->version, QStringLiteral("1.5.0"));
    EXPECT_TRUE(offer->forceUpdate);
    std::unique_ptr<QDialog> dialog(offer->makeDialog());
    auto *update = qobject_cast<UpdateDialog *>(dialog.get());
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->info().version, QStringLiteral("1.5.0"));

    backend.setRoute("GET", manifest,
                     FakeResponse::json(R"({"version":"1.4.2","build_number":10402,)"
                                        R"("download_url":"https://x/u"})"));
    const auto upToDate = runTask(updates.checkForUpdate());
    ASSERT_TRUE(upToDate);
    EXPECT_FALSE(upToDate.value());

    // A check that could not be made is never "up to date".
    backend.setRoute("GET", manifest, FakeResponse::json("{}", 503));
    const auto failed = runTask(updates.checkForUpdate());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().text(), QStringLiteral("the update check could not be made"));
}
