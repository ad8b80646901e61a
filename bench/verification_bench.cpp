// Verification record: a stage 3 choice in the open tab (skipping the payment stage and back)
// updates progress, unlocking, the skipped card and the fee boxes in place at most at twice the
// cost of a full repaint of the same window with nothing changed.
//
// Prints (see BenchFigure):
//   verification_choice_ms  the 95th percentile of the in-place updates after a stage 3 choice
//                           that skips stage 4 against that of the repaints they are paired
//                           with; budget 2x
//   verification_choice_vs_frame_ms  the slowest update against one 16 ms frame, shown only
// and exits non-zero when it is over.
#include "bench_figure.h"
#include "frame_pairs.h"
#include "l10n/localization_scope.h"
#include "services/verification/api_verification_api.h"
#include "utils/swappable.h"
#include "widgets/kit/theme.h"
#include "widgets/verification/verification_stage_card.h"
#include "widgets/verification/verification_stufe3_form.h"
#include "widgets/verification/verifizierung_tab.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// The verification record the tab shows; nothing else is asked for.
class BenchVerificationApi : public ApiVerificationApi
{
public:
    BenchVerificationApi() { Swappable::putStandIn<VerificationApi>(*this); }
    ~BenchVerificationApi() override { Swappable::endStandIn<VerificationApi>(*this); }

    QCoro::Task<Json> getMyVerifizierung() override { return benchVerificationRecord(); }

private:
    static QCoro::Task<Json> benchVerificationRecord();
};

QCoro::Task<BenchVerificationApi::Json> BenchVerificationApi::benchVerificationRecord()
{
    co_return Json::parse(R"({"success": true,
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
    BenchVerificationApi api;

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

    // Back and forth between a benefit (stage 4 skipped) and none; each choice that skips is
    // paired with a repaint of the unchanged window just before it. The first rounds warm up.
    FramePairs pairs;
    VerificationStufe3Form *form = tab->stufe3Form();
    for (int round = 0; round < 84; ++round) {
        const bool skip = round % 2 == 0;
        QApplication::sendPostedEvents();
        const double repaintMs = FramePairs::timeFullRepaint(window);
        QApplication::processEvents();
        const double changeMs = FramePairs::time([&] {
            form->choose(skip ? QStringLiteral("buergergeld") : QStringLiteral("nein"));
            QApplication::sendPostedEvents();
            window.repaint();
        });
        if (round >= 4 && skip)
            pairs.add(changeMs, repaintMs);
        if (tab->isStufe4Skipped() != skip) {
            std::fprintf(stderr, "verification_bench: the choice did not take\n");
            return 2;
        }
        QApplication::processEvents();
    }
    const bool withinBudget = pairs.reportSlowest("verification_choice_ms", 2.0);
    std::fflush(stdout);
    return withinBudget ? 0 : 1;
}
