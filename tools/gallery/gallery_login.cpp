// The member sign-in: the login page, its coach, the board-approval dialog, and the legal
// footer of the dashboard.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/signin/login_page.h"
#include "services/api/login_api.h"
#include "support/manual_timers.h"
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
    static auto *timers = new ManualTimers();
    return *timers;
}

// Installs the virtual clock and a scripted REST answer for one entry, and puts both back.
class GalleryLoginRig
{
public:
    GalleryLoginRig()
        : m_saved(LoginApi::instance())
    {
        galleryLoginTimers().install();
    }
    ~GalleryLoginRig()
    {
        galleryLoginTimers().uninstall();
        LoginApi::instance() = m_saved;
    }
    void advance(std::chrono::milliseconds duration) { galleryLoginTimers().advance(duration); }

private:
    LoginApi m_saved;
};

// A page on the brand gradient, for parts shown outside their page.
class GalleryBrandPage : public Page
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient brand(0, 0, 0, height());
        brand.setColorAt(0.0, QColor(0x0D, 0x47, 0xA1));
        brand.setColorAt(1.0, QColor(0x19, 0x76, 0xD2));
        painter.fillRect(rect(), brand);
    }
};

LoginApi::Json galleryCheckAnswer(const char *status)
{
    return LoginApi::Json{{"success", true}, {"status", status}};
}

void galleryShowApproval(GalleryScene &scene, const char *status, std::chrono::milliseconds elapsed,
                         const QString &memberName)
{
    GalleryLoginRig rig;
    const std::string answer = status;
    LoginApi::instance().checkApprovalStatus = [answer](QString) -> QCoro::Task<LoginApi::Json> {
        co_return galleryCheckAnswer(answer.c_str());
    };
    scene.push(new LoginPage());
    auto *dialog = new ApprovalWaitingDialog(QStringLiteral("req-gallery"), memberName,
                                             QStringLiteral("+493023125640"), {});
    scene.showDialog(dialog, DialogOptions{false});
    rig.advance(elapsed);
}

} // namespace

GALLERY_ENTRY(screenLogin, "screen_login")
{
    scene.push(new LoginPage());
}

GALLERY_ENTRY(screenLoginError, "screen_login_error")
{
    GalleryLoginRig rig;
    const QString message = scene.text({{"de", "Mitgliedernummer nicht gefunden"},
                                        {"ar", "لم يتم العثور على رقم العضوية"},
                                        {"en", "Member number not found"}});
    LoginApi::instance().requestLoginApproval = [message](QString) -> QCoro::Task<LoginApi::Json> {
        co_return LoginApi::Json{{"success", false}, {"message", message.toStdString()}};
    };
    auto *page = new LoginPage();
    scene.push(page);
    page->loginTab()->digitsField()->setText(QStringLiteral("12345"));
    page->loginTab()->submit();
    page->coach()->toggleForgotDetails();
}

GALLERY_ENTRY(screenLoginChecking, "screen_login_checking")
{
    GalleryLoginRig rig;
    LoginApi::instance().requestLoginApproval = [](QString) -> QCoro::Task<LoginApi::Json> {
        co_await QCoro::sleepFor(std::chrono::hours(1));
        co_return LoginApi::Json();
    };
    auto *page = new LoginPage();
    scene.push(page);
    page->loginTab()->digitsField()->setText(QStringLiteral("12345"));
    page->loginTab()->submit();
}

GALLERY_ENTRY(screenLoginIncomplete, "screen_login_incomplete")
{
    auto *page = new LoginPage();
    scene.push(page);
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
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(24);
    const QString phone = QStringLiteral("+493023125640");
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
        if (inputs.errorMessage)
            coach->toggleForgotDetails();
    }
    // The idle reveal of the first coach.
    rig.advance(8s);
    column->addStretch();
    scroll->setWidget(body);
    body->setAutoFillBackground(false);
    layout->addWidget(scroll);
    scene.push(page);
}

GALLERY_ENTRY(dialogApprovalWaiting, "dialog_approval_waiting")
{
    galleryShowApproval(scene, "pending", 16s, QStringLiteral("  Anna Beispiel "));
}

GALLERY_ENTRY(dialogApprovalLastMinute, "dialog_approval_last_minute")
{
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
    const AppUpdates saved = AppUpdates::instance();
    AppUpdates::instance().currentVersion = [] { return QStringLiteral("1.3.2"); };
    AppUpdates::instance().checkForUpdate = []() -> QCoro::Task<std::optional<AppUpdates::Offer>> {
        co_return AppUpdates::Offer{QStringLiteral("1.4.0"), false, {}};
    };
    auto *page = new Page();
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    column->addWidget(new LegalFooter(page));
    auto *withUpdate = new LegalFooter(page);
    column->addSpacing(24);
    column->addWidget(withUpdate);
    scene.push(page);
    withUpdate->checkForUpdates(true);
    AppUpdates::instance() = saved;
}
