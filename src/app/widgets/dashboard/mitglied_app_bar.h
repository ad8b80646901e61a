#pragma once

#include "widgets/kit/app_bar.h"
#include "widgets/kit/retranslatable.h"
#include "widgets/kit/width_band.h"

#include <array>

class CountBadge;
class QToolButton;
class WidthBandWatcher;

// The member dashboard's top bar: no title, 70 px high, one centred group of seven white icon
// buttons (home, appointments, tickets, live chat, notifications, profile, logout). The
// appointments, tickets and chat buttons carry a count badge ("9+" above nine); the chat button
// shows a green online dot while nothing is unread, the bell always a red dot. Icon size, gaps
// and the badge variant follow the window's width band; in April the Easter decoration is
// painted behind the buttons (it never takes clicks).
//
// The bar keeps no state of the page: the page sets the counts and connects the signals.
class MitgliedAppBar : public AppBar, public Retranslatable
{
    Q_OBJECT
public:
    // The buttons, in their order on the bar.
    enum class Action { Home, Calendar, Tickets, Chat, Notifications, Profile, Logout };
    static constexpr int actionCount = 7;
    static constexpr int barHeight = 70;

    explicit MitgliedAppBar(QWidget *parent = nullptr);

    // Unread chat messages: a badge from 1 on, the online dot below.
    void setUnreadChatCount(int count);
    // Unread ticket notifications: a badge from 1 on.
    void setUnreadTicketCount(int count);
    // Appointments waiting for the member's answer: a badge from 1 on.
    void setPendingTerminCount(int count);
    int unreadChatCount() const { return m_chatCount; }
    int unreadTicketCount() const { return m_ticketCount; }
    int pendingTerminCount() const { return m_terminCount; }

    // Reads the season again (Clock) and adds or removes the Easter decoration. Called at every
    // rebuild of the bar: when it is shown, with each count the page sets (the appointment
    // count comes every minute), at a language switch; the page calls it when it refreshes.
    void refreshSeason();

    // Icon size and gap between buttons for a width band: 22/4, 26/6, 30/8.
    static int iconSizeFor(WidthBand band);
    static int spacingFor(WidthBand band);

    QToolButton *button(Action action) const { return m_buttons[index(action)]; }
    // The badge's text ("" when hidden, "3", "9+") of the calendar, tickets or chat button.
    QString badgeText(Action action) const;
    bool chatOnlineDotShown() const;
    bool notificationDotShown() const;
    // Whether the badges use their large variant (icon size 26 and more).
    bool largeBadges() const { return m_iconSize >= 26; }
    int iconSize() const { return m_iconSize; }
    int spacing() const { return m_spacing; }

    void retranslate() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void homeRequested();
    void calendarRequested();
    void ticketsRequested();
    void chatRequested();
    void notificationsRequested();
    void profileRequested();
    void logoutRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    static constexpr int index(Action action) { return static_cast<int>(action); }
    void applyBand(WidthBand band);
    void placeGroup();
    void placeMarks();

    QWidget *m_group = nullptr;
    std::array<QToolButton *, actionCount> m_buttons{};
    CountBadge *m_terminBadge = nullptr;
    CountBadge *m_ticketBadge = nullptr;
    CountBadge *m_chatBadge = nullptr;
    QWidget *m_onlineDot = nullptr;
    QWidget *m_notificationDot = nullptr;
    WidthBandWatcher *m_bandWatcher = nullptr;
    int m_chatCount = 0;
    int m_ticketCount = 0;
    int m_terminCount = 0;
    int m_iconSize = 30;
    int m_spacing = 8;
};
