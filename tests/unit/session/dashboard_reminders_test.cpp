#include "l10n/app_localizations.h"
#include "services/session/dashboard_reminders.h"
#include "support/scoped_catalogue.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace dashboard_reminders_test {

using Json = nlohmann::ordered_json;

QDateTime at(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

QStringList bodies(const QList<DashboardReminders::Notice> &notices)
{
    QStringList all;
    for (const auto &notice : notices)
        all.append(QString::number(notice.id) + QStringLiteral(": ") + notice.body);
    return all;
}

} // namespace dashboard_reminders_test

using namespace dashboard_reminders_test;

TEST(DashboardRemindersTest, OnlyARiseFromACountAboveZeroIsAnnounced)
{
    ScopedCatalogue catalogue;
    DashboardReminders reminders;
    QStringList said;
    for (int count : {0, 2, 3, 5, 4}) {
        if (const auto notice = reminders.takePendingCount(count, catalogue.texts())) {
            EXPECT_EQ(notice->id, 8);
            EXPECT_EQ(notice->title, "Neue Termine");
            EXPECT_EQ(notice->payload, "termine");
            said.append(notice->body);
        }
    }
    EXPECT_EQ(said, (QStringList{"Sie haben einen neuen Termin.", "Sie haben 2 neue Termine."}));
    EXPECT_EQ(reminders.pendingCount(), 4);

    // The first count of a dashboard never notifies, whatever it is.
    DashboardReminders fresh;
    EXPECT_FALSE(fresh.takePendingCount(12, catalogue.texts()));
}

TEST(DashboardRemindersTest, TomorrowIsTheNextCalendarDayAcrossDaylightSavingChanges)
{
    ScopedCatalogue catalogue;
    ScopedTimeZone zone("Europe/Berlin");
    struct Case
    {
        QDateTime now;
        const char *tomorrow;
        const char *notTomorrow;
    };
    // 23:30 before the spring change: now + 24 h is already 31 March. 00:30 on the autumn
    // change day: now + 24 h is still 26 October (the day has 25 hours).
    const Case cases[] = {
        {at(2025, 3, 29, 23, 30), "2025-03-30", "2025-03-31"},
        {at(2025, 10, 26, 0, 30), "2025-10-27", "2025-10-26"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        DashboardReminders reminders;
        const Json termine = Json::array({{{"termin_date", c.notTomorrow}, {"title", "Falsch"}},
                                          {{"termin_date", c.tomorrow}, {"title", "Richtig"}}});
        EXPECT_EQ(bodies(reminders.checkTermine(termine, catalogue.texts(), c.now)),
                  QStringList{"9: Morgen: Richtig"});
    }
}

TEST(DashboardRemindersTest, TomorrowIsAnnouncedOnceADayAndAgainForTheNextDay)
{
    ScopedCatalogue catalogue;
    ScopedTimeZone zone("Europe/Berlin");
    DashboardReminders reminders;
    const Json termine = Json::array({{{"termin_date", "2025-03-02 10:00:00"}},
                                      {{"termin_date", "2025-03-03T09:00"}, {"title", "Beratung"}},
                                      {{"termin_date", ""}},
                                      {{"termin_date", "kein Datum"}},
                                      "kein Objekt",
                                      {{"title", "ohne Datum"}}});
    // Any hour of the day, at the first count.
    EXPECT_EQ(bodies(reminders.checkTermine(termine, catalogue.texts(), at(2025, 3, 1, 22))),
              QStringList{"9: Morgen: Termin"});
    EXPECT_TRUE(reminders.checkTermine(termine, catalogue.texts(), at(2025, 3, 1, 23)).isEmpty());
    // After midnight the next day's appointment is tomorrow's.
    EXPECT_EQ(bodies(reminders.checkTermine(termine, catalogue.texts(), at(2025, 3, 2, 0, 5))),
              QStringList{"9: Morgen: Beratung"});

    DashboardReminders two;
    const Json pair = Json::array({{{"termin_date", "2025-03-02"}, {"title", "A"}},
                                   {{"termin_date", "2025-03-02T08:00:00Z"}, {"title", "B"}}});
    const auto notices = two.checkTermine(pair, catalogue.texts(), at(2025, 3, 1, 12));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].title, "Erinnerung: Termin morgen");
    EXPECT_EQ(notices[0].body, "Sie haben morgen 2 Termine.");
    EXPECT_EQ(notices[0].payload, "termine_reminder_tomorrow");
}

TEST(DashboardRemindersTest, TodayIsAnnouncedOnlyInTheHourFromSeven)
{
    ScopedCatalogue catalogue;
    const Json termine =
        Json::array({{{"termin_date", "2025-03-01 15:00"}, {"title", "Sprechstunde"}},
                     {{"termin_date", "2025-03-01"}, {"title", "Zweiter"}}});
    struct Case
    {
        int hour;
        int minute;
        bool announced;
    };
    for (const Case c :
         {Case{6, 59, false}, Case{7, 0, true}, Case{7, 59, true}, Case{8, 0, false}}) {
        SCOPED_TRACE(c.hour * 100 + c.minute);
        DashboardReminders reminders;
        const auto notices =
            reminders.checkTermine(termine, catalogue.texts(), at(2025, 3, 1, c.hour, c.minute));
        EXPECT_EQ(bodies(notices),
                  c.announced ? QStringList{"10: Sie haben heute 2 Termine."} : QStringList{});
    }
    DashboardReminders once;
    const Json one = Json::array({{{"termin_date", "2025-03-01T09:30:00"}, {"title", "Kurs"}}});
    EXPECT_EQ(bodies(once.checkTermine(one, catalogue.texts(), at(2025, 3, 1, 7, 10))),
              QStringList{"10: Heute: Kurs"});
    EXPECT_TRUE(once.checkTermine(one, catalogue.texts(), at(2025, 3, 1, 7, 40)).isEmpty());
}

TEST(DashboardRemindersTest, ThePaymentDayIsAnnouncedOncePerDashboardWithItsMethod)
{
    ScopedCatalogue catalogue;
    struct Case
    {
        std::optional<QString> code;
        const char *method;
    };
    const Case cases[] = {
        {QStringLiteral("sepa_lastschrift"), "SEPA-Lastschrift"},
        {QStringLiteral("ueberweisung"), "Überweisung"},
        {QStringLiteral("dauerauftrag"), "Dauerauftrag"},
        {QStringLiteral("bar"), "bar"},
        {std::nullopt, "Zahlung"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        DashboardReminders reminders;
        reminders.setPayment(15, c.code);
        EXPECT_FALSE(reminders.checkPayment(catalogue.texts(), at(2025, 3, 14, 9)));
        const auto notice = reminders.checkPayment(catalogue.texts(), at(2025, 3, 15, 9));
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->id, 7);
        EXPECT_EQ(notice->payload, "payment_reminder");
        EXPECT_EQ(notice->title, "Zahlungserinnerung");
        EXPECT_EQ(notice->body,
                  QStringLiteral("Heute ist der 15. des Monats – bitte %1 durchführen.")
                      .arg(QString::fromUtf8(c.method)));
        // The hourly check does not raise it again.
        EXPECT_FALSE(reminders.checkPayment(catalogue.texts(), at(2025, 3, 15, 10)));
    }
    // Day 31 never comes in April.
    DashboardReminders late;
    late.setPayment(31, std::nullopt);
    for (int day = 1; day <= 30; ++day)
        EXPECT_FALSE(late.checkPayment(catalogue.texts(), at(2025, 4, day, 9)));
}
