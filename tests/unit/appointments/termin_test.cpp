/*
 * Checks how server JSON becomes appointments, labels and results, without any network. Single
 * elements go through Termin::fromJson, whole answers through TermineAnswer, and codes through
 * TerminCategory and TerminResponse. The tests are mostly tables whose rows are traced by name or
 * input, so a failure points at its row. The fixture fixes the time zone and the clock, on which
 * default dates, converted times and the upcoming check depend. Across the tables runs one
 * distinction: malformed data throws, while a server's refusal is returned as a value.
 */
#include "l10n/app_localizations.h"
#include "services/appointments/termin.h"
#include "services/appointments/termin_category.h"
#include "services/appointments/termin_response.h"
#include "services/appointments/termine_answer.h"
#include "support/scoped_catalogue.h"
#include "support/scoped_time_zone.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

#include <optional>

using TerminJson = Termin::Json;

namespace {

// The smallest element the server sends, with `extra` merged over it.
TerminJson terminElement(const char *extra = "{}")
{
    // id and created_by are the two fields an element cannot do without; the rows that lack one of
    // them are refused. update() overwrites existing keys, so a row can replace the id, and it
    // keeps a null as null, which the row about nulls needs.
    TerminJson element = TerminJson::parse(R"({"id":1,"created_by":9})");
    element.update(TerminJson::parse(extra));
    return element;
}

} // namespace

class TerminTest : public ::testing::Test
{
protected:
    // Code that asks Clock for the time gets noon on 10 March 2025, so the results do not depend
    // on the day the tests run.
    void SetUp() override { Clock::setFixed(now); }
    void TearDown() override { Clock::reset(); }

    // Declared before `now`, so the Berlin zone is already in force when that local time is built.
    ScopedTimeZone zone{"Europe/Berlin"};
    const QDateTime now{QDate(2025, 3, 10), QTime(12, 0)};
};

TEST_F(TerminTest, ReadsEachElementOrRefusesIt)
{
    const struct
    {
        const char *name;
        TerminJson element;
        // nullopt: the element is refused.
        std::optional<std::function<void(const Termin &)>> check;
    } cases[] = {
        {"defaults", terminElement(),
         [this](const Termin &t) {
             EXPECT_EQ(t.id, 1);
             EXPECT_EQ(t.title, QString());
             EXPECT_EQ(t.category, QStringLiteral("sonstiges"));
             EXPECT_EQ(t.durationMinutes, 60);
             EXPECT_EQ(t.status, QStringLiteral("scheduled"));
             // A missing date falls back to the fixed clock, here 10 March, 12:00.
             EXPECT_EQ(t.terminDate, now);
             EXPECT_FALSE(t.response);
             EXPECT_FALSE(t.ticketId);
             EXPECT_FALSE(t.createdByName);
         }},
        {"numeric texts", terminElement(R"({"id":"17","duration_minutes":"45","ticket_id":"12",
                                              "created_by":"3","confirmed_count":"2"})"),
         [](const Termin &t) {
             // Digits in a text are accepted as numbers, for required fields such as the id as
             // well as for optional ones.
             EXPECT_EQ(t.id, 17);
             EXPECT_EQ(t.durationMinutes, 45);
             EXPECT_EQ(t.ticketId, 12);
         }},
        {"nulls count as absent",
         terminElement(R"({"ticket_id":null,"duration_minutes":null,"response":null,
                            "pending_count":null})"),
         [](const Termin &t) {
             EXPECT_FALSE(t.ticketId);
             // The null gives the default of 60 minutes, just as a missing key does, whereas the
             // text "abc" further down refuses the element.
             EXPECT_EQ(t.durationMinutes, 60);
             EXPECT_FALSE(t.response);
         }},
        {"all fields", terminElement(R"({"title":"Schulung Erste Hilfe","category":"schulung",
             "description":"Raum 2","termin_date":"2025-03-15 18:30:00","duration_minutes":90,
             "location":"Vereinsheim","created_by_name":"Anna Vorstand","ticket_id":12,
             "ticket_subject":"Betreff","status":"cancelled","response":"confirmed",
             "rescheduling_reason":"Krank","participant_vorname":"Lena",
             "participant_nachname":"Muster","participant_mitgliedernummer":"M-2",
             "participant_role":"kind","braucht_mich":1,"feedback_erhalten":true,
             "created_at":"2025-01-01 10:00:00","participant_user_id":44})"),
         [](const Termin &t) {
             EXPECT_EQ(t.title, QStringLiteral("Schulung Erste Hilfe"));
             EXPECT_EQ(t.category, QStringLiteral("schulung"));
             EXPECT_EQ(t.description, QStringLiteral("Raum 2"));
             // A blank for the "T" and no zone: local time as written.
             EXPECT_EQ(t.terminDate, QDateTime(QDate(2025, 3, 15), QTime(18, 30)));
             EXPECT_EQ(t.durationMinutes, 90);
             EXPECT_EQ(t.location, QStringLiteral("Vereinsheim"));
             EXPECT_EQ(t.createdByName, QStringLiteral("Anna Vorstand"));
             EXPECT_EQ(t.ticketSubject, QStringLiteral("Betreff"));
             EXPECT_EQ(t.status, QStringLiteral("cancelled"));
             EXPECT_EQ(t.response, QStringLiteral("confirmed"));
             EXPECT_EQ(t.reschedulingReason, QStringLiteral("Krank"));
             EXPECT_EQ(t.participantVorname, QStringLiteral("Lena"));
             EXPECT_EQ(t.participantNachname, QStringLiteral("Muster"));
             EXPECT_EQ(t.participantMitgliedernummer, QStringLiteral("M-2"));
         }},
        {"UTC date shown on the local clock",
         terminElement(R"({"termin_date":"2025-03-15T17:30:00Z"})"),
         [](const Termin &t) {
             // In March Berlin is one hour ahead of UTC, so 17:30Z becomes 18:30. The next row
             // falls in summer time: 08:00 at -04:00 is 12:00 UTC, which Berlin shows as 14:00.
             EXPECT_EQ(t.terminDate.time(), QTime(18, 30));
             EXPECT_EQ(t.terminDate.date(), QDate(2025, 3, 15));
         }},
        {"offset date shown on the local clock",
         terminElement(R"({"termin_date":"2025-07-01T08:00:00-04:00"})"),
         [](const Termin &t) { EXPECT_EQ(t.terminDate.time(), QTime(14, 0)); }},
        {"unreadable date is now", terminElement(R"({"termin_date":"morgen"})"),
         [this](const Termin &t) {
             // A date that cannot be read does not refuse the element, unlike a bad number. It
             // becomes the present moment, which does not count as upcoming.
             EXPECT_EQ(t.terminDate, now);
             EXPECT_FALSE(t.isUpcoming());
         }},
        {"no id", TerminJson::parse(R"({"created_by":9})"), std::nullopt},
        {"no created_by", TerminJson::parse(R"({"id":1})"), std::nullopt},
        {"id x", terminElement(R"({"id":"x"})"), std::nullopt},
        {"duration abc", terminElement(R"({"duration_minutes":"abc"})"), std::nullopt},
        {"duration as a fraction", terminElement(R"({"duration_minutes":45.5})"), std::nullopt},
        {"count not a number", terminElement(R"({"declined_count":"viele"})"), std::nullopt},
        {"number for a title", terminElement(R"({"title":5})"), std::nullopt},
        {"number for a member number", terminElement(R"({"participant_mitgliedernummer":1001})"),
         std::nullopt},
        {"not an object", TerminJson::parse("[1]"), std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Rows without a check expect std::runtime_error or a type derived from it; an exception
        // outside that family fails the row.
        if (!row.check) {
            EXPECT_THROW(Termin::fromJson(row.element), std::runtime_error);
            continue;
        }
        (*row.check)(Termin::fromJson(row.element));
    }
}

TEST_F(TerminTest, EndTimeAndUpcomingFollowStartDurationAndClock)
{
    // No duration is given, so the default of 60 minutes applies: 23:30 plus 60 minutes ends at
    // 00:30 on the next day.
    Termin late = Termin::fromJson(terminElement(R"({"termin_date":"2025-03-15T23:30:00"})"));
    EXPECT_EQ(late.terminEndTime(), QDateTime(QDate(2025, 3, 16), QTime(0, 30)));
    EXPECT_TRUE(late.isUpcoming());
    EXPECT_TRUE(late.acceptsAnswers());

    // Only the status changes here. The start still lies ahead, so it is the cancellation that
    // closes the appointment for answers.
    late.status = QStringLiteral("cancelled");
    EXPECT_FALSE(late.acceptsAnswers());

    // Moves the clock exactly onto the start. The object stays the same, which shows that
    // isUpcoming() asks the clock on every call and keeps no result from parsing.
    Clock::setFixed(QDateTime(QDate(2025, 3, 15), QTime(23, 30)));
    EXPECT_FALSE(late.isUpcoming()); // strictly after only
}

TEST_F(TerminTest, KindBadgeNamesAnotherMember)
{
    const struct
    {
        const char *name;
        const char *extra;
        // Without a value there is no badge: nobody is named as participant, or the participant is
        // the viewer.
        std::optional<QString> expected;
    } cases[] = {
        {"no participant", "{}", std::nullopt},
        {"empty participant", R"({"participant_mitgliedernummer":""})", std::nullopt},
        {"the viewer", R"({"participant_mitgliedernummer":"M-1","participant_vorname":"Eva"})",
         std::nullopt},
        {"first name in blanks",
         R"({"participant_mitgliedernummer":"M-2","participant_vorname":"  Lena  "})",
         QStringLiteral("Lena")},
        {"both names",
         R"({"participant_mitgliedernummer":"M-2","participant_vorname":"Lena",
             "participant_nachname":" Muster"})",
         QStringLiteral("Lena Muster")},
        {"last name only",
         R"({"participant_mitgliedernummer":"M-2","participant_nachname":"Muster"})",
         QStringLiteral("Muster")},
        {"no names", R"({"participant_mitgliedernummer":"M-2","participant_vorname":"  "})",
         QStringLiteral("M-2")},
        {"number differs only in case", R"({"participant_mitgliedernummer":"m-1"})",
         QStringLiteral("m-1")},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The viewer is M-1. For another member the names are trimmed and joined with one blank,
        // so "Lena" and " Muster" give "Lena Muster"; if no name is left, the member number stands
        // in. The number is compared exactly, so "m-1" counts as someone else.
        EXPECT_EQ(Termin::fromJson(terminElement(row.extra)).forKindBadge(QStringLiteral("M-1")),
                  row.expected);
    }
}

TEST_F(TerminTest, CategoriesAndResponsesHaveTheirLabelsIconsAndColours)
{
    // The expected labels are German, so the test sets the catalogue itself and does not depend on
    // the machine's language.
    ScopedCatalogue german(QStringLiteral("de"));
    const struct
    {
        const char *code;
        // An unknown code serves as its own label and gets grey, 0xFF9E9E9E. In the "Schulung" row
        // the label alone could not tell a match from this fallback; the colour does.
        const char *label;
        QRgb color;
    } categories[] = {
        {"vorstandssitzung", "Vorstandssitzung", 0xFF9C27B0},
        {"mitgliederversammlung", "Mitgliederversammlung", 0xFF2196F3},
        {"schulung", "Schulung", 0xFF4CAF50},
        {"sonstiges", "Sonstiges", 0xFFFFA726},
        {"Schulung", "Schulung", 0xFF9E9E9E}, // exact comparison: an unknown code
        {"grillfest", "grillfest", 0xFF9E9E9E},
    };
    for (const auto &row : categories) {
        SCOPED_TRACE(row.code);
        const TerminCategory category = TerminCategory::of(QString::fromLatin1(row.code));
        EXPECT_EQ(category.labelText(german.texts()), QString::fromUtf8(row.label));
        // QColor::fromRgb() ignores the alpha part and yields an opaque colour, so this compares
        // red, green and blue and demands full opacity.
        EXPECT_EQ(category.color, QColor::fromRgb(row.color));
    }

    const struct
    {
        // A missing response and an unknown one, such as "Confirmed" with a capital, both look
        // like "pending". The unknown code is not shown as the label, which differs from the
        // categories.
        std::optional<QString> code;
        const char *label;
        const char *icon;
        QRgb color;
    } responses[] = {
        {QStringLiteral("confirmed"), "Bestätigt", "check_circle", 0xFF4CAF50},
        {QStringLiteral("declined"), "Abgelehnt", "cancel", 0xFFF44336},
        {QStringLiteral("rescheduling"), "Verschiebung", "schedule", 0xFF2196F3},
        {QStringLiteral("pending"), "Ausstehend", "hourglass_empty", 0xFFFF9800},
        {std::nullopt, "Ausstehend", "hourglass_empty", 0xFFFF9800},
        {QStringLiteral("Confirmed"), "Ausstehend", "hourglass_empty", 0xFFFF9800},
    };
    for (const auto &row : responses) {
        // Gives the row without a code a readable name in the trace.
        SCOPED_TRACE(row.code.value_or(QStringLiteral("(absent)")).toStdString());
        const TerminResponse response = TerminResponse::of(row.code);
        EXPECT_EQ(response.labelText(german.texts()), QString::fromUtf8(row.label));
        EXPECT_EQ(response.iconName, QString::fromLatin1(row.icon));
        EXPECT_EQ(response.color, QColor::fromRgb(row.color));
    }
}

TEST_F(TerminTest, OnlyAListOrASuccessCountsAsAListOfAppointments)
{
    const struct
    {
        const char *answer;
        // True when "termine" is an array, whatever "success" says, or when "success" counts as
        // true, for which 1 and the text "true" are enough. A pending count alone does not make a
        // list, nor does an object under "termine".
        bool list;
    } cases[] = {
        {R"({"termine":[]})", true},
        {R"({"success":false,"termine":[]})", true},
        {R"({"termine":[{"id":1}],"pending_count":1})", true},
        {R"({"success":true})", true},
        {R"({"success":1,"termine":null})", true},
        {R"({"error":"Datenbankfehler"})", false},
        {R"({"success":false,"message":"Invalid server response"})", false},
        {R"({"success":"true"})", true},
        {R"({"termine":null,"pending_count":2})", false},
        {R"({"termine":{"id":1}})", false},
        {R"({})", false},
        {R"([])", false},
        {R"(null)", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        EXPECT_EQ(TermineAnswer::isList(TerminJson::parse(row.answer)), row.list);
    }
}

TEST_F(TerminTest, TheListAnswerIsReadAsAWhole)
{
    const struct
    {
        // The two readers are checked on the same answer because they differ in strictness: a bad
        // count still leaves the list readable, and a bad list still leaves a count.
        const char *answer;
        int pending;
        int count; // -1: the list is refused
    } cases[] = {
        {R"({"pending_count":3,"termine":[{"id":1,"created_by":2},{"id":"2","created_by":2}]})", 3,
         2},
        {R"({"pending_count":"3"})", 3, 0},
        {R"({"pending_count":0,"termine":null})", 0, 0},
        {R"({"pending_count":"x","termine":[]})", 0, 0},
        {R"({"success":false,"message":"Invalid server response"})", 0, 0},
        {R"({"termine":{"id":1}})", 0, -1},
        {R"({"termine":[{"id":1,"created_by":2},{"id":2}]})", 0, -1},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        const TerminJson answer = TerminJson::parse(row.answer);
        // A missing or unreadable count is 0 and never an error here, while a count such as
        // "viele" inside an element refuses that element.
        EXPECT_EQ(TermineAnswer::pendingCount(answer), row.pending);
        // One bad element refuses the entire list: in the last row the first entry is complete,
        // but the second lacks created_by. A missing or null "termine" is an empty list, an object
        // in its place an error.
        if (row.count < 0) {
            EXPECT_THROW(TermineAnswer::termine(answer), std::runtime_error);
        } else {
            EXPECT_EQ(TermineAnswer::termine(answer).size(), row.count);
        }
    }
}

TEST_F(TerminTest, TheServiceAnswersTheListOrARefusalWithTheConsolesText)
{
    const struct
    {
        const char *answer;
        int count; // -1: refused
        // The server's "message" comes before its "error", so "Wartung" wins over "x". With
        // neither present, the text states what was wrong with the answer itself.
        const char *text;
    } cases[] = {
        {R"({"termine":[{"id":1,"created_by":2}],"pending_count":1})", 1, ""},
        {R"({"success":true})", 0, ""},
        {R"({"success":false,"termine":[]})", -1, "success is false"},
        {R"({"success":false,"message":"Nicht erlaubt"})", -1, "Nicht erlaubt"},
        {R"({"error":"Datenbankfehler"})", -1, "Datenbankfehler"},
        {R"({"message":"Wartung","error":"x"})", -1, "Wartung"},
        {R"({})", -1, "no list of appointments"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        // Stricter than isList(): an answer with "success" false is refused even if it brings an
        // array.
        const auto answer = TermineAnswer::read(TerminJson::parse(row.answer));
        if (row.count >= 0) {
            // Fatal, because the next line reaches into the answer, which holds a list only on
            // success.
            ASSERT_TRUE(answer.ok());
            EXPECT_EQ(answer->termine.size(), row.count);
            continue;
        }
        ASSERT_TRUE(answer.refused());
        // The page says its own sentence; the server's text is only for the console.
        EXPECT_EQ(answer.refusalMessage(), std::nullopt);
        EXPECT_EQ(answer.failure().text(), QString::fromUtf8(row.text));
    }
    // A broken element is neither a list nor a refusal. It throws, so a caller has to expect an
    // exception besides the two results.
    EXPECT_THROW(TermineAnswer::read(TerminJson::parse(R"({"termine":[{"id":1}]})")),
                 std::runtime_error);
}

TEST_F(TerminTest, AnAnswerToAnAppointmentIsDoneOnlyWithTheBooleanTrue)
{
    const struct
    {
        const char *answer;
        // Narrower than for the list: 1 and "true" pass there as success, but here they leave the
        // answer not done.
        bool done;
        // An empty message is treated like a missing one, so a caller never gets an empty text to
        // show.
        std::optional<QString> message;
    } cases[] = {
        {R"({"success":true})", true, std::nullopt},
        {R"({"success":1})", false, std::nullopt},
        {R"({"success":"true","message":"Schon beantwortet"})", false,
         QStringLiteral("Schon beantwortet")},
        {R"({"success":false,"message":""})", false, std::nullopt},
        {R"([])", false, std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        const auto answer = TermineAnswer::readResponse(TerminJson::parse(row.answer));
        EXPECT_EQ(answer.ok(), row.done);
        // Unlike the refusal of a list, this one hands the server's text to the caller, for
        // example "Schon beantwortet".
        EXPECT_EQ(answer.refusalMessage(), row.message);
    }
}
