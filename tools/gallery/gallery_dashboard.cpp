// The dashboard's parts: the app bar with its badges (render at 359, 360 and 400 pixels for
// the three size bands), the app bar in April, the trial-warning banners and the cards.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "utils/clock.h"
#include "widgets/dashboard/beitrag_card.h"
#include "widgets/dashboard/mitglied_app_bar.h"
#include "widgets/dashboard/personal_data_card.h"
#include "widgets/dashboard/trial_warning_banner.h"
#include "widgets/dashboard/welcome_card.h"

#include <QVBoxLayout>

namespace {

// A column of parts on the page's light ground.
QWidget *galleryDashboardColumn(std::initializer_list<QWidget *> parts, int margin = 0)
{
    auto *page = new QWidget();
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(12);
    for (QWidget *part : parts)
        column->addWidget(part);
    column->addStretch();
    return page;
}

MitgliedAppBar *galleryAppBar(int chat, int tickets, int termine)
{
    auto *bar = new MitgliedAppBar();
    bar->setUnreadChatCount(chat);
    bar->setUnreadTicketCount(tickets);
    bar->setPendingTerminCount(termine);
    return bar;
}

BeitragCard *galleryFeeCard(BeitragCard::State state)
{
    auto *card = new BeitragCard();
    card->setState(state);
    return card;
}

void galleryPushFeeCard(GalleryScene &scene, BeitragCard::State state)
{
    auto *card = galleryFeeCard(state);
    scene.push(galleryDashboardColumn({card}, 16));
    // The spinner keeps turning; a short settle shows it mid-turn.
    scene.settle(std::chrono::milliseconds(120));
}

} // namespace

GALLERY_ENTRY(dashboardAppBarBadges, "dashboard_app_bar_badges")
{
    // Nothing unread (online dot), small counts, nine, and counts above nine.
    scene.push(galleryDashboardColumn({galleryAppBar(0, 0, 0), galleryAppBar(3, 2, 1),
                                       galleryAppBar(9, 9, 9), galleryAppBar(12, 10, 40)}));
}

GALLERY_ENTRY(dashboardAppBarApril, "dashboard_app_bar_april")
{
    Clock::setFixed(QDateTime(QDate(Clock::now().date().year(), 4, 10), QTime(10, 0)));
    auto *page = galleryDashboardColumn({galleryAppBar(0, 2, 0), galleryAppBar(3, 0, 12)});
    scene.push(page);
}

GALLERY_ENTRY(dashboardTrialBanners, "dashboard_trial_banners")
{
    QWidget *parts[5];
    const int days[5] = {30, 8, 7, 1, 0};
    for (int i = 0; i < 5; ++i) {
        auto *banner = new TrialWarningBanner();
        banner->setDaysRemaining(days[i]);
        parts[i] = banner;
    }
    scene.push(galleryDashboardColumn({parts[0], parts[1], parts[2], parts[3], parts[4]}));
}

GALLERY_ENTRY(dashboardWelcomeCard, "dashboard_welcome_card")
{
    scene.push(galleryDashboardColumn(
        {new WelcomeCard(QStringLiteral("Erika Mustermann")), new WelcomeCard(QString())}, 16));
}

GALLERY_ENTRY(dashboardMembershipCards, "dashboard_membership_cards")
{
    scene.push(galleryDashboardColumn(
        {new PersonalDataCard(), galleryFeeCard(BeitragCard::State::Paid)}, 16));
}

GALLERY_ENTRY(dashboardFeeLoading, "dashboard_fee_card_loading")
{
    galleryPushFeeCard(scene, BeitragCard::State::Loading);
}

GALLERY_ENTRY(dashboardFeePaid, "dashboard_fee_card_paid")
{
    galleryPushFeeCard(scene, BeitragCard::State::Paid);
}

GALLERY_ENTRY(dashboardFeePending, "dashboard_fee_card_pending")
{
    galleryPushFeeCard(scene, BeitragCard::State::Pending);
}

GALLERY_ENTRY(dashboardFeeFailed, "dashboard_fee_card_failed")
{
    galleryPushFeeCard(scene, BeitragCard::State::Failed);
}
