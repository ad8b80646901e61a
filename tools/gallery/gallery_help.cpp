// The problem help and the problem report: the help page, the report page empty, too short,
// long enough and sending, the thank-you dialog and the failure notice.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "l10n/app_localizations.h"
#include "screens/help/problem_help_screen.h"
#include "screens/help/problem_report_screen.h"
#include "services/core/app_settings.h"
#include "widgets/help/problem_report_sent_dialog.h"
#include "widgets/kit/snackbar.h"

#include <QPlainTextEdit>

namespace {

ProblemReportScreen *galleryReport(GalleryScene &scene, const QString &text)
{
    auto *page = new ProblemReportScreen(AppSettings::instance().phoneNumber());
    scene.push(page);
    page->field()->setPlainText(text);
    return page;
}

QString galleryReportText(GalleryScene &scene)
{
    return scene.text(
        {{"de", "Beim Öffnen der Termine bleibt die Seite weiß. Das passiert jedes Mal."},
         {"en", "When I open the appointments the page stays white. It happens every time."},
         {"ar", "عندما أفتح المواعيد تبقى الصفحة بيضاء. يحدث ذلك في كل مرة."}});
}

} // namespace

GALLERY_ENTRY(problemHelp, "problem_help")
{
    scene.push(new ProblemHelpScreen(AppSettings::instance().phoneNumber()));
}

GALLERY_ENTRY(problemReportEmpty, "problem_report_empty")
{
    galleryReport(scene, QString());
}

GALLERY_ENTRY(problemReportTooShort, "problem_report_too_short")
{
    galleryReport(
        scene,
        scene.text({{"de", "App stürzt ab"}, {"en", "App crashes"}, {"ar", "التطبيق يتعطل"}}));
}

GALLERY_ENTRY(problemReportLongEnough, "problem_report_long_enough")
{
    galleryReport(scene, galleryReportText(scene));
}

GALLERY_ENTRY(problemReportSending, "problem_report_sending")
{
    galleryReport(scene, galleryReportText(scene))->showSendingPreview();
}

GALLERY_ENTRY(problemReportSent, "problem_report_sent")
{
    galleryReport(scene, galleryReportText(scene));
    scene.showDialog(new ProblemReportSentDialog());
}

GALLERY_ENTRY(problemReportFailed, "problem_report_failed")
{
    ProblemReportScreen *page = galleryReport(scene, galleryReportText(scene));
    if (const AppLocalizations *texts = AppLocalizations::of(page))
        Snackbar::showError(page, texts->tovikProblemReportSendFailed(),
                            ProblemReportScreen::failureShownFor);
}
