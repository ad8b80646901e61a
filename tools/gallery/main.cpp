// gallery: renders the app's pages and dialogs to PNG files.
//
//   gallery [--lang CODE] [--width PX] [--height PX] [--out DIR] [--only NAME[,NAME...]]
//           [--time yyyy-MM-ddTHH:mm] [--contrast] [--list]
//
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise. Files are named
// NAME_LANG_WIDTH.png. Animations jump to their end and the clock is pinned (default
// 2026-06-15 10:00, after the association's founding), so the pictures are the same on every
// run. Nothing reaches the network: the backend and the release host are a refused port on
// 127.0.0.1, so an entry that fails a request shows a real refused connection. (The web view's
// entry draws a stand-in page and loads nothing.) With --contrast every text of every picture
// is measured against what lies under it (GalleryContrast): texts under the wanted contrast are
// listed, and a text drawn on its own colour fails the run.
#include "app/app_wiring.h"
#include "gallery_contrast.h"
#include "gallery_registry.h"
#include "gallery_scene.h"
#include "l10n/localization_scope.h"

#include "services/core/app_settings.h"
#include "utils/clock.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/language_switch.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/theme.h"
#include "widgets/security/network_security_banner.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>

namespace {

struct GalleryOptions
{
    QString language = QStringLiteral("de");
    int width = 1280;
    int height = 0;
    QString outDir = QStringLiteral("gallery-out");
    QStringList only;
    QDateTime time = QDateTime(QDate(2026, 6, 15), QTime(10, 0));
    bool list = false;
    bool contrast = false;
};

void galleryUsage()
{
    std::fputs("usage: gallery [--lang CODE] [--width PX] [--height PX] [--out DIR]\n"
               "               [--only NAME[,NAME...]] [--time yyyy-MM-ddTHH:mm] [--contrast]\n"
               "               [--list]\n",
               stderr);
}

bool galleryParse(const QStringList &args, GalleryOptions &options)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        auto value = [&]() -> QString { return i + 1 < args.size() ? args.at(++i) : QString(); };
        if (arg == QLatin1String("--list")) {
            options.list = true;
        } else if (arg == QLatin1String("--lang")) {
            options.language = value().toLower();
        } else if (arg == QLatin1String("--width")) {
            options.width = value().toInt();
        } else if (arg == QLatin1String("--height")) {
            options.height = value().toInt();
        } else if (arg == QLatin1String("--out")) {
            options.outDir = value();
        } else if (arg == QLatin1String("--only")) {
            options.only += value().split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (arg == QLatin1String("--contrast")) {
            options.contrast = true;
        } else if (arg == QLatin1String("--time")) {
            options.time = QDateTime::fromString(value(), Qt::ISODate);
        } else {
            return false;
        }
    }
    return options.width > 0 && options.height >= 0 && !options.language.isEmpty()
           && options.time.isValid();
}

void galleryApplyLanguage(const QString &code)
{
    // The catalogue's table switches with the same code before the pages are built.
    LocalizationScope::instance().install(code);
    LanguageSwitch::instance().apply(code);
}

// Points the app's hosts at a refused port on 127.0.0.1 before anything reads the settings. A build
// without development overrides cannot do that, and its pages could reach the association's real
// hosts: the gallery refuses to run there.
bool galleryPinAddressesToLoopback()
{
    qputenv("KALVORO_API_HOST", "127.0.0.1:9");
    qputenv("KALVORO_RELEASE_BASE", "https://127.0.0.1:9/mitglieder");
    AppSettings::reload();
    return AppSettings::overridesAllowed();
}

void gallerySpin(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    } while (timer.elapsed() < duration.count());
}

// Prints the entry's texts under the wanted contrast; false when one is drawn on its own colour.
bool galleryContrastHolds(QWidget *window, const QPixmap &shot, const QString &entry,
                          const GalleryOptions &options)
{
    bool holds = true;
    for (const GalleryContrast::Finding &finding : GalleryContrast::check(window, shot.toImage())) {
        holds = holds && !finding.failed();
        std::printf(
            "contrast %s %s_%s: %.2f:1 (wants %.1f) %s on %s \"%s\" in %s\n",
            finding.failed() ? "FAILED" : "low", entry.toUtf8().constData(),
            options.language.toUtf8().constData(), finding.ratio, finding.wanted,
            finding.ink.name().toUtf8().constData(), finding.ground.name().toUtf8().constData(),
            finding.text.left(60).toUtf8().constData(), finding.widget.toUtf8().constData());
    }
    return holds;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!galleryPinAddressesToLoopback()) {
        std::fputs("gallery: this build has no development overrides (KALVORO_DEVELOPMENT_"
                   "OVERRIDES=OFF), so its pages could reach the real hosts; build with them\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    AppWiring::install();
    GalleryOptions options;
    if (!galleryParse(app.arguments(), options)) {
        galleryUsage();
        return 2;
    }
    const auto entries = GalleryRegistry::instance().entries();
    if (options.list) {
        for (const auto &entry : entries)
            std::printf("%s\n", entry.name.toUtf8().constData());
        return 0;
    }
    if (!QDir().mkpath(options.outDir)) {
        std::fprintf(stderr, "cannot create %s\n", options.outDir.toUtf8().constData());
        return 1;
    }
    const int height = options.height > 0 ? options.height : (options.width < 600 ? 760 : 800);

    Theme::apply();
    Animations::setEnabled(false);
    galleryApplyLanguage(options.language);

    int failures = 0;
    int rendered = 0;
    for (const auto &entry : entries) {
        if (!options.only.isEmpty() && !options.only.contains(entry.name))
            continue;
        auto *window = new QWidget();
        auto *navigator = new Navigator();
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new NetworkSecurityBanner(navigator, window));
        window->resize(options.width, height);
        window->show();
        GalleryScene scene(window, navigator, options.language);
        // Every entry starts at the chosen time; one that sets its own (a season) keeps it
        // until its picture is taken, since pages read the date again when shown.
        Clock::setFixed(options.time);
        try {
            entry.render(scene);
            gallerySpin(std::max(std::chrono::milliseconds(60), scene.settleTime()));
            const QString file = QDir(options.outDir)
                                     .filePath(QStringLiteral("%1_%2_%3.png")
                                                   .arg(entry.name, options.language)
                                                   .arg(options.width));
            const QPixmap shot = window->grab();
            if (options.contrast && !galleryContrastHolds(window, shot, entry.name, options))
                ++failures;
            if (!shot.save(file)) {
                std::fprintf(stderr, "cannot write %s\n", file.toUtf8().constData());
                ++failures;
            } else {
                std::printf("%s\n", file.toUtf8().constData());
                ++rendered;
            }
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s failed: %s\n", entry.name.toUtf8().constData(), error.what());
            ++failures;
        }
        delete window;
        gallerySpin(std::chrono::milliseconds(5));
    }
    if (rendered == 0 && failures == 0)
        std::fputs("no entry matched\n", stderr);
    return failures == 0 && rendered > 0 ? 0 : 1;
}
