// The member's dashboard in its states, on pages that run no session. Render the badge and
// banner entries at --width 359, 360 and 400 to see the app bar's width bands.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/dashboard/dashboard_notifications_dialog.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "services/session/signed_in_session.h"
#include "utils/clock.h"

namespace {

using DashboardPageFee = SignedInSession::Fee;

// What the gallery shows besides the session's state: the section.
struct DashboardPageShown : SignedInSession::Shown
{
    int section = MitgliedDashboard::Overview;
};

MitgliedDashboard *dashboardPageShown(GalleryScene &scene, const QString &status,
                                      const DashboardPageShown &shown)
{
    SignedInSession &session = scene.stillSession(status);
    session.showState(shown);
    auto *page = new MitgliedDashboard(session);
    if (shown.section == MitgliedDashboard::Membership)
        page->showMembership();
    else if (shown.section == MitgliedDashboard::Appointments)
        page->showAppointments();
    else if (shown.section == MitgliedDashboard::Tickets)
        page->showTickets();
    scene.push(page);
    return page;
}

void dashboardPageTrial(GalleryScene &scene, int days)
{
    DashboardPageShown shown;
    shown.daysRemaining = days;
    dashboardPageShown(scene, QStringLiteral("neu"), shown);
}

void dashboardPageFee(GalleryScene &scene, DashboardPageFee fee)
{
    DashboardPageShown shown;
    shown.fee = fee;
    shown.section = MitgliedDashboard::Membership;
    dashboardPageShown(scene, QStringLiteral("active"), shown);
}

} // namespace

GALLERY_ENTRY(dashboardPageOverview, "dashboard_page_overview")
{
    dashboardPageShown(scene, QStringLiteral("active"), {});
}

GALLERY_ENTRY(dashboardPageBadges, "dashboard_page_badges")
{
    DashboardPageShown shown;
    shown.unreadMessages = 3;
    shown.pendingTerminCount = 12;
    shown.unreadTicketNotifications = 2;
    dashboardPageShown(scene, QStringLiteral("active"), shown);
}

GALLERY_ENTRY(dashboardPageTrial30, "dashboard_page_trial_30_days")
{
    dashboardPageTrial(scene, 30);
}

GALLERY_ENTRY(dashboardPageTrial8, "dashboard_page_trial_8_days")
{
    dashboardPageTrial(scene, 8);
}

GALLERY_ENTRY(dashboardPageTrial7, "dashboard_page_trial_7_days")
{
    dashboardPageTrial(scene, 7);
}

GALLERY_ENTRY(dashboardPageTrial1, "dashboard_page_trial_1_day")
{
    dashboardPageTrial(scene, 1);
}

GALLERY_ENTRY(dashboardPageFeeLoading, "dashboard_page_membership_fee_loading")
{
    dashboardPageFee(scene, DashboardPageFee::Loading);
}

GALLERY_ENTRY(dashboardPageFeePaid, "dashboard_page_membership_fee_paid")
{
    dashboardPageFee(scene, DashboardPageFee::Paid);
}

GALLERY_ENTRY(dashboardPageFeePending, "dashboard_page_membership_fee_pending")
{
    dashboardPageFee(scene, DashboardPageFee::Pending);
}

GALLERY_ENTRY(dashboardPageFeeFailed, "dashboard_page_membership_fee_failed")
{
    dashboardPageFee(scene, DashboardPageFee::Failed);
}

GALLERY_ENTRY(dashboardPageApril, "dashboard_page_april")
{
    Clock::setFixed(QDateTime(QDate(Clock::now().date().year(), 4, 10), QTime(10, 0)));
    DashboardPageShown shown;
    shown.unreadMessages = 1;
    dashboardPageShown(scene, QStringLiteral("neu"), shown);
}

GALLERY_ENTRY(dashboardPageNotifications, "dashboard_page_notifications_dialog")
{
    dashboardPageShown(scene, QStringLiteral("active"), {});
    scene.showDialog(new DashboardNotificationsDialog(true));
}

GALLERY_ENTRY(dashboardPageNotificationsPaid, "dashboard_page_notifications_dialog_fee_paid")
{
    dashboardPageShown(scene, QStringLiteral("active"), {});
    scene.showDialog(new DashboardNotificationsDialog(false));
}
