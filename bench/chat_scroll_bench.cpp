// Live chat: the message list of 10,000 mixed messages (staff and own, links, attachments,
// reactions, read and expiring ones) scrolled from the newest end to the oldest, one step per
// frame. A frame is the scroll plus the paint of the rows on screen; it costs at most twice a
// full repaint of the same window with nothing changed.
//
// Prints (see BenchFigure):
//   chat_scroll_ms           the 95th percentile of the scroll frames after the first against
//                            that of the repaints they are paired with; budget 2x
//   chat_scroll_vs_frame_ms  the longest of those frames against one 16 ms frame, shown only
// and exits non-zero when it is over.
#include "bench_figure.h"
#include "frame_pairs.h"
#include "l10n/localization_scope.h"
#include "services/session/signed_in_session.h"
#include "utils/clock.h"
#include "widgets/chat/chat_message_model.h"
#include "widgets/chat/live_chat_dialog.h"
#include "widgets/kit/theme.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

using Map = nlohmann::ordered_json;

QList<Map> benchMessages(int count)
{
    const char *const reactions[] = {"love", "laugh", "happy", "thanks", "sad", "angry"};
    QList<Map> list;
    const QDateTime start(QDate(2025, 3, 1), QTime(9, 0));
    for (int i = 0; i < count; ++i) {
        Map entry = Map::object();
        entry["id"] = i + 1;
        const bool own = i % 3 == 0;
        entry["is_own"] = own;
        entry["sender_name"] = own ? "Max Muster" : "Eva Brandt";
        entry["sender_role"] = own ? "mitglied" : "admin";
        QString text = QStringLiteral("Nachricht %1: Guten Tag, ich habe eine Frage zu meinem "
                                      "Beitrag. ")
                           .arg(i)
                           .repeated(1 + i % 4);
        if (i % 5 == 0)
            text += QStringLiteral(" Siehe https://kalvoro.de/hilfe/%1 (Hilfe)").arg(i);
        entry["message"] = text.toStdString();
        entry["created_at"] = start.addSecs(60 * i).toString(Qt::ISODate).toStdString();
        entry["status"] = i % 4 == 0 ? "read" : "delivered";
        if (i % 4 == 0) {
            entry["read_at"] = start.addSecs(60 * i).toString(Qt::ISODate).toStdString();
            entry["expires_at"] = start.addSecs(60 * i + 600).toString(Qt::ISODate).toStdString();
        }
        if (i % 7 == 0) {
            entry["attachments"] = Map::array({Map{
                {"id", i}, {"filename", "bescheid.pdf"}, {"size", 120000}, {"extension", "pdf"}}});
        }
        if (i % 6 == 1)
            entry["reaction"] = reactions[i % 6];
        list.append(std::move(entry));
    }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply();
    LocalizationScope::instance().install(u"de");
    Clock::setFixed(QDateTime(QDate(2025, 3, 8), QTime(12, 0)));

    // A dialog without a member starts nothing: only its list is measured.
    SignedInSession session(LoginMember{}, SignedInSession::Mode::Still);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *dialog =
        new LiveChatDialog(QString(), QStringLiteral("Max Muster"), session.calls(), &window);
    dialog->setWindowFlags(Qt::Widget);
    layout->addWidget(dialog);
    window.resize(1280, 800);
    window.show();
    QList<LiveChatEntry> entries;
    for (const Map &item : benchMessages(10000))
        entries.append(LiveChatEntry::fromHistory(item));
    dialog->showStateForGallery(42, std::move(entries), false, true);
    QApplication::processEvents();
    QListView *list = dialog->listView();
    QScrollBar *bar = list->verticalScrollBar();
    // The list lays itself out in batches while idle; let it finish before measuring.
    for (int i = 0; i < 2000 && bar->maximum() < 100000; ++i)
        QApplication::processEvents();
    bar->setValue(bar->maximum());
    window.repaint();
    if (dialog->model()->rowCount() != 10000 || bar->maximum() <= 0) {
        std::fprintf(stderr, "chat_scroll_bench: the list holds no messages\n");
        return 2;
    }

    // Each step paired with a repaint of the unchanged window just before it; the first pair
    // warms both sides and is not kept.
    FramePairs pairs;
    bool first = true;
    const int step = std::max(1, list->viewport()->height() / 2);
    while (bar->value() > bar->minimum()) {
        const double repaintMs = FramePairs::timeFullRepaint(window);
        QApplication::processEvents();
        const double changeMs = FramePairs::time([&] {
            bar->setValue(bar->value() - step);
            window.repaint();
        });
        if (!first)
            pairs.add(changeMs, repaintMs);
        first = false;
        QApplication::processEvents();
    }
    const bool withinBudget = pairs.reportSlowest("chat_scroll_ms", 2.0);
    std::fflush(stdout);
    return withinBudget ? 0 : 1;
}
