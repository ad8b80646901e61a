// The member sign-in: the login page, its coach, the board-approval dialog, and the legal
// footer of the dashboard.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "app/app_wiring.h"

#include "screens/signin/login_page.h"
#include "services/api/api_login_api.h"
#include "support/manual_timers.h"
#include "utils/swappable.h"
#include "widgets/assistant/tovik_login_coach.h"
#include "widgets/kit/app_updates.h"
#include "widgets/kit/legal_footer.h"
#include "widgets/kit/page.h"
#include "widgets/signin/approval_waiting_dialog.h"
#include "widgets/signin/login_tab.h"

#include <QCoroTimer>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// One virtual clock for the whole run: timers made for an entry stay frozen where the entry
// left them while the picture is taken.
ManualTimers &galleryLoginTimers()
{
    // Created on first use and never deleted, so timers that outlive a rig still have their clock,
    // and no destructor runs at program exit.
    static auto *timers = new ManualTimers();
    return *timers;
}

LoginApi::Json galleryCheckAnswer(const char *status)
{
    return LoginApi::Json{{"success", true}, {"status", status}};
}

// The status is taken by value because a coroutine keeps its by-value parameters in its own frame.
// The answer therefore stays valid after the rig that started it is gone.
QCoro::Task<LoginApi::Json> galleryCheckAnswered(std::string status)
{
    co_return galleryCheckAnswer(status.c_str());
}

QCoro::Task<LoginApi::Json> galleryLoginRefused(QString message)
{
    co_return LoginApi::Json{{"success", false}, {"message", message.toStdString()}};
}

// An hour's wait stands for no answer at all, being far longer than an entry needs. The empty JSON
// after it only gives the coroutine its result.
QCoro::Task<LoginApi::Json> galleryLoginUnanswered()
{
    co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return LoginApi::Json();
}

// Installs the virtual clock and stands in for the sign-in's REST calls for one entry, with
// the answers it is told; puts both back.
class GalleryLoginRig : public ApiLoginApi
{
public:
    GalleryLoginRig()
    {
        galleryLoginTimers().install();
        Swappable::putStandIn<LoginApi>(*this);
    }
    // Runs when the entry's function returns, though the pages it pushed remain in the scene.
    // Sign-in calls made after that no longer reach this object.
    ~GalleryLoginRig() override
    {
        galleryLoginTimers().uninstall();
        Swappable::endStandIn<LoginApi>(*this);
    }
    void advance(std::chrono::milliseconds duration) { galleryLoginTimers().advance(duration); }

    // The approval check answers this status.
    void answerChecks(std::string status) { m_checkStatus = std::move(status); }
    // The login request is refused with this message.
    void refuseLogins(QString message) { m_refusal = std::move(message); }
    // The login request never answers.
    void holdLogins() { m_loginsHeld = true; }

    // Holding wins over refusing, and with neither set the call goes on to ApiLoginApi. The method
    // is not a coroutine itself: it chooses at once and returns a task from a free function, which
    // holds no pointer to the rig.
    QCoro::Task<Json> requestLoginApproval(QString mitgliedernummer) override
    {
        if (m_loginsHeld)
            return galleryLoginUnanswered();
        if (m_refusal)
            return galleryLoginRefused(*m_refusal);
        return ApiLoginApi::requestLoginApproval(std::move(mitgliedernummer));
    }
    // The set status is copied and kept, so repeated checks get the same answer. Without one the
    // call goes on to ApiLoginApi.
    QCoro::Task<Json> checkApprovalStatus(QString requestToken) override
    {
        if (m_checkStatus)
            return galleryCheckAnswered(*m_checkStatus);
        return ApiLoginApi::checkApprovalStatus(std::move(requestToken));
    }

private:
    // An optional keeps "not set" apart from an empty text: only an unset value passes the call on
    // to the base class.
    std::optional<std::string> m_checkStatus;
    std::optional<QString> m_refusal;
    bool m_loginsHeld = false;
};

// A page on the brand gradient, for parts shown outside their page.
class GalleryBrandPage : public Page
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The gradient is built from the current height on each paint, so it spans the page after
        // a resize too.
        QLinearGradient brand(0, 0, 0, height());
        brand.setColorAt(0.0, QColor(0x0D, 0x47, 0xA1));
        brand.setColorAt(1.0, QColor(0x19, 0x76, 0xD2));
        painter.fillRect(rect(), brand);
    }
};

// The answer is set before the dialog exists, so even its first check gets it. The login page goes
// in first as the background, and the rig ends with this function, leaving the dialog's time at
// the given point.
void galleryShowApproval(GalleryScene &scene, const char *status, std::chrono::milliseconds elapsed,
                         const QString &memberName)
{
    GalleryLoginRig rig;
    rig.answerChecks(status);
    scene.push(new LoginPage());
    auto *dialog = new ApprovalWaitingDialog(QStringLiteral("req-gallery"), memberName,
                                             QStringLiteral("+493023125640"), {});
    scene.showDialog(dialog, DialogOptions{false});
    // Time moves last, because only timers that already exist can run through the elapsed span.
    rig.advance(elapsed);
}

// The app's updates with a running 1.3.2 and a 1.4.0 on offer, while it stands in.
class GalleryFooterUpdates : public AppWiring
{
public:
    GalleryFooterUpdates() { Swappable::putStandIn<AppUpdates>(*this); }
    ~GalleryFooterUpdates() override { Swappable::endStandIn<AppUpdates>(*this); }

    QString currentVersion() override { return QStringLiteral("1.3.2"); }
    QCoro::Task<ServiceAnswer<std::optional<Offer>>> checkForUpdate() override
    {
        return galleryFooterOffer();
    }

private:
    // Being static, the coroutine stores no pointer to this object in its frame.
    static QCoro::Task<ServiceAnswer<std::optional<Offer>>> galleryFooterOffer()
    {
        co_return std::optional<Offer>(Offer{QStringLiteral("1.4.0"), false, {}});
    }
};

} // namespace

GALLERY_ENTRY(screenLogin, "screen_login")
{
    // No rig is used here, so the page runs on the ordinary timers and the LoginApi already in
    // place.
    scene.push(new LoginPage());
}

GALLERY_ENTRY(screenLoginError, "screen_login_error")
{
    GalleryLoginRig rig;
    const QString message = scene.text({{"de", "Mitgliedernummer nicht gefunden"},
                                        {"ar", "لم يتم العثور على رقم العضوية"},
                                        {"en", "Member number not found"}});
    // The refusal has to be set before submit(), since requestLoginApproval looks at it at the
    // moment of the call.
    rig.refuseLogins(message);
    auto *page = new LoginPage();
    scene.push(page);
    page->loginTab()->digitsField()->setText(QStringLiteral("12345"));
    page->loginTab()->submit();
    page->coach()->toggleForgotDetails();
}

GALLERY_ENTRY(screenLoginChecking, "screen_login_checking")
{
    GalleryLoginRig rig;
    // The held request keeps the page in its waiting state while the picture is taken; this too
    // has to come before submit().
    rig.holdLogins();
    auto *page = new LoginPage();
    scene.push(page);
    page->loginTab()->digitsField()->setText(QStringLiteral("12345"));
    page->loginTab()->submit();
}

GALLERY_ENTRY(screenLoginIncomplete, "screen_login_incomplete")
{
    auto *page = new LoginPage();
    scene.push(page);
    // The letter is removed and only three digits are entered, where the other entries use five,
    // so the number is incomplete in both parts.
    page->loginTab()->letterField()->clear();
    page->loginTab()->digitsField()->setText(QStringLiteral("123"));
    page->loginTab()->submit();
}

GALLERY_ENTRY(widgetLoginCoachStates, "widget_login_coach_states")
{
    GalleryLoginRig rig;
    auto *page = new GalleryBrandPage();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The viewport must not paint its own background, or it would cover the page's gradient.
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(24);
    const QString phone = QStringLiteral("+493023125640");
    // Each row becomes one coach in a single column, so the states can be compared in one picture.
    // The last two differ from the third only in one optional text each.
    const std::vector<TovikLoginCoach::Inputs> states = {
        {0, false, std::nullopt, std::nullopt},
        {3, false, std::nullopt, std::nullopt},
        {5, false, std::nullopt, std::nullopt},
        {5, true, std::nullopt, std::nullopt},
        {5, false, std::nullopt, QStringLiteral("Anna")},
        {5, false, QStringLiteral("x"), std::nullopt},
    };
    for (const auto &inputs : states) {
        auto *coach = new TovikLoginCoach(phone, body);
        coach->setInputs(inputs);
        column->addWidget(coach);
        // Only the presence of an error message counts, not its text; that coach is shown with its
        // details toggled.
        if (inputs.errorMessage)
            coach->toggleForgotDetails();
    }
    // The idle reveal of the first coach.
    rig.advance(8s);
    column->addStretch();
    scroll->setWidget(body);
    // QScrollArea::setWidget turns the widget's background fill on, so it has to be switched off
    // after that call; earlier it would have no effect and the gradient would be hidden.
    body->setAutoFillBackground(false);
    layout->addWidget(scroll);
    scene.push(page);
}

GALLERY_ENTRY(dialogApprovalWaiting, "dialog_approval_waiting")
{
    // The name has spaces around it on purpose of the input: it reaches the dialog untrimmed, so
    // the picture shows how the dialog handles them.
    galleryShowApproval(scene, "pending", 16s, QStringLiteral("  Anna Beispiel "));
}

GALLERY_ENTRY(dialogApprovalLastMinute, "dialog_approval_last_minute")
{
    // 250 seconds are 4 minutes and 10 seconds of waiting. The empty name also shows the dialog
    // without a member to address.
    galleryShowApproval(scene, "pending", 250s, QString());
}

GALLERY_ENTRY(dialogApprovalApproved, "dialog_approval_approved")
{
    galleryShowApproval(scene, "approved", 3s, QStringLiteral("Anna"));
}

GALLERY_ENTRY(dialogApprovalDenied, "dialog_approval_denied")
{
    galleryShowApproval(scene, "denied", 3s, QStringLiteral("Anna"));
}

GALLERY_ENTRY(dialogApprovalExpired, "dialog_approval_expired")
{
    galleryShowApproval(scene, "expired", 3s, QStringLiteral("Anna"));
}

GALLERY_ENTRY(widgetLegalFooter, "widget_legal_footer")
{
    scene.hold(std::make_unique<GalleryFooterUpdates>());
    auto *page = new Page();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addWidget(new LegalFooter(page));
    auto *withUpdate = new LegalFooter(page);
    column->addSpacing(24);
    column->addWidget(withUpdate);
    scene.push(page);
    // Only the second footer is asked to check, so the picture holds one footer without a
    // requested check above one with the offer.
    withUpdate->checkForUpdates(true);
}
