// Application status: opening the review sheet with eight records, approvals, notes and an
// expanded preview, up to its first paint, costs at most twice a full repaint of the same
// window with nothing changed.
//
// Prints (see BenchFigure):
//   wizard_sheet_open_ms  the 95th percentile of the openings against that of the full
//                         repaints of the window with the sheet open they are paired with;
//                         budget 2x
//   wizard_sheet_open_vs_frame_ms  the slowest opening against one 16 ms frame, shown only
// and exits non-zero when it is over.
#include "bench_figure.h"
#include "frame_pairs.h"
#include "l10n/localization_scope.h"
#include "services/wizard/wizard_answers.h"
#include "services/wizard/wizard_service.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_stufen_sheet.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

namespace {

using BenchJson = nlohmann::ordered_json;

QList<WizardStufeStatus> benchRecords()
{
    BenchJson stufen = BenchJson::array();
    for (int stufe = 1; stufe <= 8; ++stufe) {
        BenchJson record{{"stufe", stufe},
                         {"status", stufe % 3 == 0 ? "abgelehnt" : "geprueft"},
                         {"ausgefuellt_am", "2025-08-03 14:05:00"},
                         {"geprueft_am", "2025-08-04 10:12:40"},
                         {"approvals",
                          {{{"decision", "geprueft"},
                            {"approver_name", "Mara Voss"},
                            {"approved_at", "2025-08-04 09:01:00"}},
                           {{"decision", stufe % 3 == 0 ? "abgelehnt" : "geprueft"},
                            {"approver_name", "Jonas Hett"},
                            {"approved_at", "2025-08-04 10:12:40"}}}}};
        if (stufe % 3 == 0)
            record["notiz"] = "Leistungsbescheid: unlesbar\nDatum: fehlt\nBitte neu hochladen";
        stufen.push_back(record);
    }
    return WizardAnswers::statusProbe(BenchJson{{"success", true}, {"stufen", stufen}})->stufen;
}

BenchJson benchAnswers()
{
    return BenchJson{{"vorname", "Lena Marie"},
                     {"nachname", "Berg"},
                     {"geburtsdatum", "1990-04-07"},
                     {"geburtsort", "Kiel"},
                     {"geschlecht", "weiblich"},
                     {"familienstand", "verheiratet"},
                     {"staatsangehoerigkeit", "DE"},
                     {"aufenthaltsstatus", "deutsch"},
                     {"muttersprache", "Deutsch"},
                     {"strasse", "Hafenweg"},
                     {"hausnummer", "12a"},
                     {"plz", "24103"},
                     {"ort", "Kiel"},
                     {"land", "Deutschland"},
                     {"telefon_mobil", "+49 151 2"},
                     {"mitgliedsart", "ordentlich"}};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply();
    LocalizationScope::instance().install(u"de");

    QWidget window;
    auto *navigator = new Navigator(&window);
    window.resize(480, 900);
    navigator->resize(480, 900);
    navigator->push(new Page());
    window.show();
    QApplication::processEvents();

    WizardStufenSheet::View view;
    view.stufen = benchRecords();
    view.userData.answers = benchAnswers();
    view.expandedStufe = 1;
    view.mitgliedernummer = QStringLiteral("A10042");

    // Each opening paired with a full repaint of the window showing the open sheet, nothing
    // changed; the first rounds warm the fonts, icons and style caches.
    FramePairs pairs;
    for (int round = 0; round < 44; ++round) {
        WizardStufenSheet *sheet = nullptr;
        const double changeMs = FramePairs::time([&] {
            sheet = new WizardStufenSheet();
            sheet->setView(view);
            navigator->showDialog(sheet, BottomSheet::options());
            QApplication::sendPostedEvents();
            window.repaint();
        });
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        const double repaintMs = FramePairs::timeFullRepaint(window);
        if (round >= 4)
            pairs.add(changeMs, repaintMs);
        if (sheet->rows().size() != 8) {
            std::fprintf(stderr, "wizard_sheet_bench: the sheet holds no rows\n");
            return 2;
        }
        sheet->reject();
        // Back in the event loop, the app deletes the closed sheet; processEvents() alone
        // leaves it, and the closed sheets would pile up in the window's focus chain.
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const bool withinBudget = pairs.reportSlowest("wizard_sheet_open_ms", 2.0);
    std::fflush(stdout);
    return withinBudget ? 0 : 1;
}
