// Tickets: changing the status filter of the dashboard's tickets section holding 300 tickets
// (the list filtered, laid out again and painted) fits in one frame.
//
// Prints one line (see BenchFigure):
//   ticket_section_filter_ms  slowest filter change against one 16 ms frame; budget 1x
// and exits non-zero when it is over.
#include "bench_figure.h"
#include "l10n/localization_scope.h"
#include "utils/swappable.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/ticket_filter_chip.h"
#include "widgets/tickets/ticket_service_calls.h"
#include "widgets/tickets/tickets_section.h"

#include <QApplication>
#include <QElapsedTimer>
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

    double slowest = 0;
    // Every chip in turn, several rounds; the first round warms the fonts and caches.
    const QList<TicketFilterChip *> chips = section->chips();
    for (int round = 0; round < 6; ++round) {
        for (TicketFilterChip *chip : chips) {
            QElapsedTimer timer;
            timer.start();
            chip->click();
            // The view lays itself out on a posted request; the frame ends with the paint.
            QApplication::sendPostedEvents();
            window.repaint();
            const double ms = timer.nsecsElapsed() / 1e6;
            if (round > 0)
                slowest = std::max(slowest, ms);
            QApplication::processEvents();
        }
    }
    constexpr double kFrameMs = 16.0;
    const bool withinBudget =
        BenchFigure::report("ticket_section_filter_ms", slowest, kFrameMs, 1.0);
    std::fflush(stdout);
    return withinBudget ? 0 : 1;
}
