// The member's dashboard in its states, on pages that run no session. Render the badge and
// banner entries at --width 359, 360 and 400 to see the app bar's width bands.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/dashboard/dashboard_notifications_dialog.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "utils/clock.h"

namespace {

using Fee = MitgliedDashboard::Shown::Fee;

MitgliedDashboard *galleryDashboard(GalleryScene &scene, const QString &status,
                                    const MitgliedDashboard::Shown &shown)
{
    auto *page = new MitgliedDashboard(QStringLiteral("Erika Mustermann"), QStringLiteral("M12345"),
                                       QStringLiteral("erika@example.org"), status,
                                       MitgliedDashboard::Session::Still);
    page->showState(shown);
    scene.push(page);
    return page;
}

void galleryTrial(GalleryScene &scene, int days)
{
    MitgliedDashboard::Shown shown;
    shown.daysRemaining = days;
    galleryDashboard(scene, QStringLiteral("neu"), shown);
}

void galleryFee(GalleryScene &scene, Fee fee)
{
    MitgliedDashboard::Shown shown;
    shown.fee = fee;
    shown.section = MitgliedDashboard::Membership;
    galleryDashboard(scene, QStringLiteral("active"), shown);
}

} // namespace

GALLERY_ENTRY(dashboardOverview, "dashboard_overview")
{
    galleryDashboard(scene, QStringLiteral("active"), {});
}

GALLERY_ENTRY(dashboardBadges, "dashboard_badges")
{
    MitgliedDashboard::Shown shown;
    shown.unreadMessages = 3;
    shown.pendingTerminCount = 12;
    shown.unreadTicketNotifications = 2;
    galleryDashboard(scene, QStringLiteral("active"), shown);
}

GALLERY_ENTRY(dashboardTrial30, "dashboard_trial_30_days")
{
    galleryTrial(scene, 30);
}

GALLERY_ENTRY(dashboardTrial8, "dashboard_trial_8_days")
{
    galleryTrial(scene, 8);
}

GALLERY_ENTRY(dashboardTrial7, "dashboard_trial_7_days")
{
    galleryTrial(scene, 7);
}

GALLERY_ENTRY(dashboardTrial1, "dashboard_trial_1_day")
{
    galleryTrial(scene, 1);
}

GALLERY_ENTRY(dashboardFeeLoading, "dashboard_membership_fee_loading")
{
    galleryFee(scene, Fee::Loading);
}

GALLERY_ENTRY(dashboardFeePaid, "dashboard_membership_fee_paid")
{
    galleryFee(scene, Fee::Paid);
}

GALLERY_ENTRY(dashboardFeePending, "dashboard_membership_fee_pending")
{
    galleryFee(scene, Fee::Pending);
}

GALLERY_ENTRY(dashboardFeeFailed, "dashboard_membership_fee_failed")
{
    galleryFee(scene, Fee::Failed);
}

GALLERY_ENTRY(dashboardApril, "dashboard_april")
{
    const QDateTime before = Clock::now();
    Clock::setFixed(QDateTime(QDate(before.date().year(), 4, 10), QTime(10, 0)));
    MitgliedDashboard::Shown shown;
    shown.unreadMessages = 1;
    galleryDashboard(scene, QStringLiteral("neu"), shown);
    Clock::setFixed(before);
}

GALLERY_ENTRY(dashboardNotifications, "dashboard_notifications_dialog")
{
    galleryDashboard(scene, QStringLiteral("active"), {});
    scene.showDialog(new DashboardNotificationsDialog(true));
}

GALLERY_ENTRY(dashboardNotificationsPaid, "dashboard_notifications_dialog_fee_paid")
{
    galleryDashboard(scene, QStringLiteral("active"), {});
    scene.showDialog(new DashboardNotificationsDialog(false));
}
