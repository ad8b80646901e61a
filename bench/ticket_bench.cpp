// Tickets: changing the status filter of the dashboard's tickets section holding 300 tickets
// (the list filtered, laid out again and painted) costs at most twice a full repaint of the same
// window with nothing changed.
//
// Prints (see BenchFigure):
//   ticket_section_filter_ms  the 95th percentile of the filter changes against that of the
//                             repaints they are paired with; budget 2x
//   ticket_section_filter_vs_frame_ms  the slowest change against one 16 ms frame, shown only
// and exits non-zero when it is over.
#include "bench_figure.h"
#include "frame_pairs.h"
#include "l10n/localization_scope.h"
#include "utils/swappable.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/ticket_filter_chip.h"
#include "widgets/tickets/ticket_service_calls.h"
#include "widgets/tickets/tickets_section.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

const char *const benchStatuses[] = {"open",          "in_progress",       "waiting_member",
                                     "waiting_staff", "waiting_authority", "done"};
const char *const benchPriorities[] = {"high", "medium", "low"};

QList<Ticket> benchTickets(int count)
{
    QList<Ticket> tickets;
    for (int i = 0; i < count; ++i) {
        Ticket ticket;
        ticket.id = 1000 + i;
        ticket.subject = QStringLiteral("Anfrage %1 zu Beitrag, Ausweis und Adresse").arg(i);
        ticket.message =
            QStringLiteral("Guten Tag, ich habe eine Frage zu meinem Konto. ").repeated(1 + i % 4);
        ticket.status = QString::fromLatin1(benchStatuses[i % 6]);
        ticket.priority = QString::fromLatin1(benchPriorities[i % 3]);
        if (i % 2)
            ticket.adminName = QStringLiteral("Kai Brandt");
        ticket.subjectIsTranslated = i % 5 == 0;
        ticket.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0)).addSecs(-3600 * i);
        tickets.append(ticket);
    }
    return tickets;
}

QCoro::Task<std::optional<TicketListResponse>> benchList()
{
    co_return TicketListResponse{benchTickets(300)};
}

// The section's list from memory: 300 tickets at once.
class BenchTicketCalls : public TicketServiceCalls
{
public:
    QCoro::Task<std::optional<TicketListResponse>> getMyTickets(QString) override
    {
        return benchList();
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply();
    LocalizationScope::instance().install(u"de");

    BenchTicketCalls calls;
    Swappable::putStandIn<TicketCalls>(calls);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *section = new TicketsSection(QStringLiteral("M12345"), &window);
    layout->addWidget(section);
    window.resize(1280, 800);
    window.show();
    section->startPolling();
    section->stopPolling();
    QApplication::processEvents();
    window.repaint();
    if (section->tickets().size() != 300) {
        std::fprintf(stderr, "ticket_bench: the section holds no list\n");
        return 2;
    }

    // Every chip in turn, several rounds, each change paired with a repaint of the unchanged
    // window just before it; the first round warms the fonts and caches and is not kept.
    FramePairs pairs;
    const QList<TicketFilterChip *> chips = section->chips();
    for (int round = 0; round < 9; ++round) {
        for (TicketFilterChip *chip : chips) {
            QApplication::sendPostedEvents();
            const double repaintMs = FramePairs::timeFullRepaint(window);
            QApplication::processEvents();
            const double changeMs = FramePairs::time([&] {
                chip->click();
                // The view lays itself out on a posted request; the frame ends with the paint.
                QApplication::sendPostedEvents();
                window.repaint();
            });
            QApplication::processEvents();
            if (round > 0)
                pairs.add(changeMs, repaintMs);
        }
    }
    const bool withinBudget = pairs.reportSlowest("ticket_section_filter_ms", 2.0);
    std::fflush(stdout);
    return withinBudget ? 0 : 1;
}
