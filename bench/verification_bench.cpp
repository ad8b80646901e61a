// Verification record: a stage 3 choice in the open tab (skipping the payment stage and back)
// updates progress, unlocking, the skipped card and the fee boxes in place within one frame.
//
// Prints one line (see BenchFigure):
//   verification_choice_ms  slowest in-place update after a stage 3 choice that skips stage 4
//                           against one 16 ms frame; budget 1x
// and exits non-zero when it is over.
#include "bench_figure.h"
#include "l10n/localization_scope.h"
#include "services/verification/verification_service.h"
#include "widgets/kit/theme.h"
#include "widgets/verification/verification_stage_card.h"
#include "widgets/verification/verification_stufe3_form.h"
#include "widgets/verification/verifizierung_tab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

QCoro::Task<nlohmann::ordered_json> benchVerificationRecord()
{
    co_return nlohmann::ordered_json::parse(R"({"success": true,
        "stufen": [{"stufe": 1, "status": "offen"}, {"stufe": 2, "status": "geprueft"},
                   {"stufe": 3, "status": "offen"}],
        "personal_data": {"vorname": "Erika", "nachname": "Mustermann", "strasse": "Heidestraße",
            "hausnummer": "17", "plz": "51147", "ort": "Köln", "staatsangehoerigkeit": "türkisch",
            "aufenthaltsstatus": "niederlassungserlaubnis", "finanzielle_situation": "nein",
            "mitgliedschaftsbeginn_option": "gruendungsdatum"},
        "document_acceptances": {"datenschutz": "2025-08-03 10:15:00", "satzung": null}})");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply();
    LocalizationScope::instance().install(u"de");
    VerificationService::Source source;
    source.getMyVerifizierung = benchVerificationRecord;
    VerificationService::instance().setSource(source);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *tab = new VerifizierungTab(QStringLiteral("M12345"), &window);
    layout->addWidget(tab);
    window.resize(1280, 800);
    window.show();
    for (int i = 0; i < 20 && tab->isLoading(); ++i)
        QApplication::processEvents();
    for (int n = 1; n <= 5; ++n)
        tab->card(n)->setExpanded(true);
    QApplication::processEvents();
    window.repaint();
    if (tab->isLoading() || tab->error()) {
        std::fprintf(stderr, "verification_bench: the tab shows no record\n");
        return 2;
    }

    double slowest = 0;
    VerificationStufe3Form *form = tab->stufe3Form();
    // Back and forth between a benefit (stage 4 skipped) and none; the first rounds warm up.
    for (int round = 0; round < 12; ++round) {
        const bool skip = round % 2 == 0;
        QElapsedTimer timer;
        timer.start();
        form->choose(skip ? QStringLiteral("buergergeld") : QStringLiteral("nein"));
        QApplication::sendPostedEvents();
        window.repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (round >= 2 && skip)
            slowest = std::max(slowest, ms);
        if (tab->isStufe4Skipped() != skip) {
            std::fprintf(stderr, "verification_bench: the choice did not take\n");
            return 2;
        }
        QApplication::processEvents();
    }
    constexpr double kFrameMs = 16.0;
    const bool withinBudget = BenchFigure::report("verification_choice_ms", slowest, kFrameMs, 1.0);
    std::fflush(stdout);
    return withinBudget ? 0 : 1;
}
