// The member's appointments: the page loading, failed, empty under each filter and filled, the
// details of an open, a confirmed and a past appointment, and the reschedule dialog.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "services/appointments/termin_service.h"
#include "widgets/appointments/member_calendar_view.h"
#include "widgets/kit/page.h"

#include <QCoroTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

enum class GalleryTermine { Loading, Failed, Empty, Filled };

GalleryTermine &galleryTermineMode()
{
    static GalleryTermine mode = GalleryTermine::Filled;
    return mode;
}

// Upcoming appointments after the gallery's clock (15 June 2026), in every category and with
// every answer, one of them for the member's child; one past appointment.
const char *const galleryTermineFilled = R"({"success":true,"pending_count":2,"termine":[
 {"id":1,"created_by":3,"title":"Vorstandssitzung Juni","category":"vorstandssitzung",
  "termin_date":"2026-06-18 18:00:00","duration_minutes":90,"location":"Vereinsheim, Raum 2",
  "created_by_name":"Anna Vorstand","description":"Tagesordnung folgt per E-Mail.",
  "ticket_id":12,"ticket_subject":"Rückfrage zum Beitrag","status":"scheduled"},
 {"id":2,"created_by":3,"title":"Mitgliederversammlung 2026","category":"mitgliederversammlung",
  "termin_date":"2026-06-21T08:00:00Z","duration_minutes":180,"location":"Gemeindesaal",
  "created_by_name":"Anna Vorstand","status":"scheduled","response":"confirmed"},
 {"id":3,"created_by":4,"title":"Erste-Hilfe-Schulung für Jugendliche","category":"schulung",
  "termin_date":"2026-06-24 16:30:00","duration_minutes":120,"status":"scheduled",
  "response":"rescheduling","rescheduling_reason":"Klassenfahrt in dieser Woche",
  "participant_vorname":"Lena","participant_nachname":"Muster",
  "participant_mitgliedernummer":"M-1002"},
 {"id":4,"created_by":4,"title":"Sommerfest – Aufbau","category":"sonstiges",
  "termin_date":"2026-07-05 23:00:00","duration_minutes":90,"status":"scheduled",
  "response":"declined"},
 {"id":5,"created_by":4,"title":"Beratungsgespräch","category":"beratung",
  "termin_date":"2026-07-09 09:15:00","duration_minutes":45,"location":"Online",
  "status":"scheduled"},
 {"id":6,"created_by":3,"title":"Kassenprüfung","category":"vorstandssitzung",
  "termin_date":"2026-05-30 17:00:00","duration_minutes":60,"location":"Vereinsheim",
  "created_by_name":"Anna Vorstand","status":"scheduled","response":"confirmed"}
]})";

QCoro::Task<JsonExchange::Answer> galleryTermineExchange(HttpRequest)
{
    JsonExchange::Answer answer;
    answer.status = 200;
    switch (galleryTermineMode()) {
    case GalleryTermine::Loading:
        co_await QCoro::sleepFor(std::chrono::hours(1));
        break;
    case GalleryTermine::Failed:
        // Not reached: the failed load goes out for real, to the refused loopback port.
        break;
    case GalleryTermine::Empty:
        answer.json =
            TerminService::Map::parse(R"({"success":true,"pending_count":0,"termine":[]})");
        break;
    case GalleryTermine::Filled:
        answer.json = TerminService::Map::parse(galleryTermineFilled);
        break;
    }
    co_return answer;
}

// Scripts the appointment answers for one entry and puts the network back afterwards.
class GalleryTermineRig
{
public:
    explicit GalleryTermineRig(GalleryTermine mode)
    {
        galleryTermineMode() = mode;
        // A failure is the real client's: the gallery's API host is a refused port on
        // 127.0.0.1, so the load fails as a refused connection does, without the network.
        if (mode != GalleryTermine::Failed) {
            TerminService::instance().setExchangeForTests(
                [](HttpRequest request) { return galleryTermineExchange(std::move(request)); });
        }
    }
    ~GalleryTermineRig() { TerminService::instance().setExchangeForTests(nullptr); }
};

// The view on a page of its own, as the dashboard shows it.
class GalleryCalendarPage : public Page
{
public:
    explicit GalleryCalendarPage(MemberCalendarView *view)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
    }
};

MemberCalendarView *galleryCalendar(GalleryScene &scene)
{
    auto *view = new MemberCalendarView(QStringLiteral("M-1001"));
    scene.push(new GalleryCalendarPage(view));
    return view;
}

} // namespace

GALLERY_ENTRY(appointmentsLoading, "appointments_loading")
{
    GalleryTermineRig rig(GalleryTermine::Loading);
    galleryCalendar(scene);
}

GALLERY_ENTRY(appointmentsFailed, "appointments_failed")
{
    GalleryTermineRig rig(GalleryTermine::Failed);
    galleryCalendar(scene);
    // The refused connection's answer comes back through the event loop.
    scene.settle(500ms);
}

GALLERY_ENTRY(appointmentsEmptyUpcoming, "appointments_empty_upcoming")
{
    GalleryTermineRig rig(GalleryTermine::Empty);
    galleryCalendar(scene);
}

GALLERY_ENTRY(appointmentsEmptyPast, "appointments_empty_past")
{
    GalleryTermineRig rig(GalleryTermine::Empty);
    galleryCalendar(scene)->selectFilter(QString::fromLatin1(TerminService::filterPast));
}

GALLERY_ENTRY(appointmentsEmptyAll, "appointments_empty_all")
{
    GalleryTermineRig rig(GalleryTermine::Empty);
    galleryCalendar(scene)->selectFilter(QString::fromLatin1(TerminService::filterAll));
}

GALLERY_ENTRY(appointmentsFilled, "appointments_filled")
{
    GalleryTermineRig rig(GalleryTermine::Filled);
    galleryCalendar(scene);
}

GALLERY_ENTRY(appointmentsDetailsOpen, "appointments_details_open")
{
    GalleryTermineRig rig(GalleryTermine::Filled);
    MemberCalendarView *view = galleryCalendar(scene);
    view->showTerminDetails(view->termine().at(0));
}

GALLERY_ENTRY(appointmentsDetailsConfirmed, "appointments_details_confirmed")
{
    GalleryTermineRig rig(GalleryTermine::Filled);
    MemberCalendarView *view = galleryCalendar(scene);
    view->showTerminDetails(view->termine().at(1));
}

GALLERY_ENTRY(appointmentsDetailsPast, "appointments_details_past")
{
    GalleryTermineRig rig(GalleryTermine::Filled);
    MemberCalendarView *view = galleryCalendar(scene);
    view->showTerminDetails(view->termine().at(5));
}

GALLERY_ENTRY(appointmentsDetailsChild, "appointments_details_rescheduling")
{
    GalleryTermineRig rig(GalleryTermine::Filled);
    MemberCalendarView *view = galleryCalendar(scene);
    view->showTerminDetails(view->termine().at(2));
}

GALLERY_ENTRY(appointmentsReschedule, "appointments_reschedule")
{
    GalleryTermineRig rig(GalleryTermine::Filled);
    MemberCalendarView *view = galleryCalendar(scene);
    view->showRescheduleDialog(view->termine().at(0));
}
