#pragma once

#include "services/tickets/ticket.h"
#include "widgets/kit/retranslatable.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <chrono>

class AppTimer;
class LoadStateView;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TicketFilterChip;
class TicketListModel;

// The dashboard's tickets section: the member's support tickets with filters by status, kept
// fresh by a 30 s poll while the section is shown, each opening its details page.
//
// The dashboard wires it: startPolling() when the section is shown (and at a resume while it is
// shown), stopPolling() when another section is chosen, at a pause and when the dashboard
// closes, reload() for every ticket notice in any section. Pulling the list (wheel or drag
// past its top, or F5) and closing a details page reload it by themselves.
//
// A failed load never reads as "no tickets": a failed reload keeps the cards under an error line
// with a retry, a failed first load shows the error view; "Alles in Ordnung!" only follows a load
// that succeeded.
class TicketsSection : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds pollInterval{30'000};

    // What the content area shows: the spinner, the error view, the cards, "Alles in
    // Ordnung!", or nothing (a filter without tickets after a failed reload).
    enum class Face { Loading, Error, List, Empty, Blank };

    explicit TicketsSection(QString mitgliedernummer, QWidget *parent = nullptr);

    // Loads now and polls every 30 s from now on (a running poll starts over).
    void startPolling();
    // Ends the poll; a load under way still finishes.
    void stopPolling();
    bool isPolling() const;

    // The selected filter code ("all", "open", "in_progress", "waiting_member", "done"); it
    // outlives section changes.
    QString filter() const;
    void setFilter(const QString &code);
    const QList<Ticket> &tickets() const;
    int countByStatus(const QString &code) const;
    bool isLoading() const { return m_loading; }
    Face face() const;
    bool showsErrorLine() const;

    QListView *listView() const { return m_list; }
    TicketFilterChip *chip(const QString &code) const;
    QList<TicketFilterChip *> chips() const { return m_chips; }

    void retranslate() override;

public Q_SLOTS:
    // Loads the list again; while a load is out, once more after it.
    void reload();

Q_SIGNALS:
    // A load ended: with the list, or failed.
    void loadFinished(bool succeeded);

protected:
    // Return, Enter and Space open the current card.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> loadTickets();
    QCoro::Task<> showTicketDetails(Ticket ticket);
    void pollTick();
    void openRow(int row);
    void refresh();
    QWidget *buildHeader();
    QWidget *buildChips();
    QWidget *buildEmptyState();
    QWidget *buildErrorLine();

    QString m_mitgliedernummer;
    TicketListModel *m_model = nullptr;
    AppTimer *m_pollTimer = nullptr;

    bool m_loading = true;
    bool m_loadInFlight = false;
    bool m_reloadQueued = false;
    bool m_lastLoadFailed = false;
    bool m_detailsOpen = false;

    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QList<TicketFilterChip *> m_chips;
    QScrollArea *m_chipScroll = nullptr;
    LoadStateView *m_state = nullptr;
    QWidget *m_errorLine = nullptr;
    QLabel *m_errorLineText = nullptr;
    QPushButton *m_errorLineRetry = nullptr;
    QStackedWidget *m_faces = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_blank = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyText = nullptr;
};
