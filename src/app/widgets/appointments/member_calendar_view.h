#pragma once

#include "services/appointments/termin.h"
#include "services/appointments/termine_list.h"
#include "services/net/service_answer.h"
#include "widgets/kit/retranslatable.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class AppTimer;
class Chip;
class LoadStateView;
class Pill;
class PullToReload;
class QButtonGroup;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class TerminCard;
class TerminDetailsDialog;
class TerminRescheduleDialog;

// The member's appointments ("Meine Termine"), the dashboard's appointments section: a header
// with the count of appointments awaiting an answer, filters for upcoming, past and all, and
// one card per appointment. A card opens the details, where the member confirms, declines or
// asks to reschedule. The list reloads itself every minute without a spinner.
//
// A load's answer is shown only while its filter is still selected and no later load has
// been shown; a failed load keeps the list and says so.
class MemberCalendarView : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds reloadInterval{60'000};

    explicit MemberCalendarView(QString mitgliedernummer, QWidget *parent = nullptr);

    void retranslate() override;

    QString mitgliedernummer() const { return m_mitgliedernummer; }
    QString filter() const { return m_filter; }
    int pendingCount() const { return m_pendingCount; }
    const QList<Termin> &termine() const { return m_termine; }
    bool isLoading() const { return m_loading; }

    // The load with spinner (refresh button, pull, retry, filter change, after an answer).
    void reload();
    // As a filter chip does: "upcoming", "past" or "all"; the selected one changes nothing.
    void selectFilter(const QString &filter);
    // Opens the details of an appointment; nullptr outside a navigator.
    TerminDetailsDialog *showTerminDetails(const Termin &termin);
    TerminRescheduleDialog *showRescheduleDialog(const Termin &termin);

    // Parts, for tests and the gallery.
    Pill *pendingPill() const { return m_pendingPill; }
    QToolButton *refreshButton() const { return m_refresh; }
    QList<Chip *> filterChips() const;
    LoadStateView *loadState() const { return m_loadState; }
    bool isShowingEmptyView() const;
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QList<TerminCard *> cards() const { return m_cards; }
    QScrollArea *listArea() const { return m_listArea; }
    PullToReload *pullToReload() const { return m_pull; }

private:
    QCoro::Task<> loadTermine(bool silent);
    QCoro::Task<> respondToTermin(Termin termin, QString response, std::optional<QString> reason);
    void applyLoad(quint64 serial, const QString &filter, bool silent,
                   const ServiceAnswer<TermineList> &answer);
    void silentTick();
    void updateCards();
    void showState();
    void updateFilterChips();
    void updateHeader();

    QString m_mitgliedernummer;
    QString m_filter;
    int m_pendingCount = 0;
    QList<Termin> m_termine;
    bool m_loading = true;
    // A list was shown once: later failures keep it and show a notice instead of the error view.
    bool m_hasList = false;
    std::optional<QString> m_loadError;
    // Every load takes the next number; an answer older than the one shown is dropped.
    quint64 m_loadSerial = 0;
    quint64 m_appliedSerial = 0;
    quint64 m_spinnerSerial = 0;
    bool m_silentRunning = false;
    AppTimer *m_reloadTimer = nullptr;

    QWidget *m_header = nullptr;
    QLabel *m_title = nullptr;
    Pill *m_pendingPill = nullptr;
    QToolButton *m_refresh = nullptr;
    QWidget *m_filterBar = nullptr;
    QButtonGroup *m_filterGroup = nullptr;
    LoadStateView *m_loadState = nullptr;
    QStackedWidget *m_content = nullptr;
    QScrollArea *m_listArea = nullptr;
    PullToReload *m_pull = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
    QList<TerminCard *> m_cards;
    QWidget *m_emptyView = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyHint = nullptr;
};
