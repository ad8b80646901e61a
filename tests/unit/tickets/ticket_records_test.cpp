#include "l10n/app_localizations.h"
#include "services/tickets/ticket_codes.h"
#include "services/tickets/ticket_comments_response.h"
#include "services/tickets/ticket_list_response.h"
#include "support/scoped_catalogue.h"
#include "utils/clock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

using Json = nlohmann::ordered_json;

namespace {

class TicketRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setFixed(now); }
    void TearDown() override { Clock::reset(); }

    const QDateTime now{QDate(2025, 3, 10), QTime(12, 0)};
};

Json ticketListWith(const Json &ticket)
{
    return Json{{"success", true}, {"tickets", Json::array({ticket})}, {"total", 1}};
}

} // namespace

TEST_F(TicketRecordsTest, TicketKeysAreReadStrictly)
{
    struct Case
    {
        const char *name;
        const char *ticket;
        // Checks the one ticket read; nullptr when the whole answer must fail.
        std::function<void(const Ticket &)> check;
    };
    const QList<Case> cases = {
        {"defaults", R"({})",
         [this](const Ticket &t) {
             EXPECT_EQ(t.id, 0);
             EXPECT_EQ(t.subject, QString());
             EXPECT_EQ(t.status, QStringLiteral("open"));
             EXPECT_EQ(t.priority, QStringLiteral("medium"));
             EXPECT_EQ(t.createdAt, now);
             EXPECT_FALSE(t.updatedAt || t.closedAt || t.adminName || t.categoryName);
         }},
        {"nulls read as absent", R"({"id":null,"status":null,"admin_name":null,"updated_at":null})",
         [](const Ticket &t) {
             EXPECT_EQ(t.status, QStringLiteral("open"));
             EXPECT_FALSE(t.adminName);
         }},
        {"full ticket",
         R"({"id":42,"mitgliedernummer":"M12345","subject":"Beitrag","message":"Hallo",
             "status":"waiting_staff","priority":"high","category_id":3,
             "category_name":"Finanzen","category_icon":"euro","category_color":"#fff",
             "admin_name":"Kai","created_at":"2025-03-07T23:30:00Z",
             "updated_at":"2025-03-08 10:15:00","closed_at":"2025-03-09T08:00:00+01:00",
             "original_subject":"Fee","subject_is_translated":true})",
         [](const Ticket &t) {
             EXPECT_EQ(t.id, 42);
             EXPECT_EQ(t.subject, QStringLiteral("Beitrag"));
             EXPECT_EQ(t.message, QStringLiteral("Hallo"));
             EXPECT_EQ(t.status, QStringLiteral("waiting_staff"));
             EXPECT_EQ(t.priority, QStringLiteral("high"));
             EXPECT_EQ(t.categoryName, QStringLiteral("Finanzen"));
             EXPECT_EQ(t.adminName, QStringLiteral("Kai"));
             // The fields as written, whatever the local zone.
             EXPECT_EQ(t.createdAt.date(), QDate(2025, 3, 7));
             EXPECT_EQ(t.createdAt.time(), QTime(23, 30));
             EXPECT_EQ(t.createdAt.toUTC(),
                       QDateTime(QDate(2025, 3, 7), QTime(23, 30), QTimeZone::utc()));
             ASSERT_TRUE(t.updatedAt);
             EXPECT_EQ(*t.updatedAt, QDateTime(QDate(2025, 3, 8), QTime(10, 15)));
             ASSERT_TRUE(t.closedAt);
             EXPECT_EQ(t.closedAt->time(), QTime(8, 0));
             EXPECT_EQ(t.closedAt->offsetFromUtc(), 3600);
             EXPECT_EQ(t.originalSubject, QStringLiteral("Fee"));
             EXPECT_TRUE(t.subjectIsTranslated);
         }},
        {"flag only as JSON true", R"({"subject_is_translated":1})",
         [](const Ticket &t) { EXPECT_FALSE(t.subjectIsTranslated); }},
        {"flag text", R"({"subject_is_translated":"true"})",
         [](const Ticket &t) { EXPECT_FALSE(t.subjectIsTranslated); }},
        {"unreadable dates", R"({"created_at":"gestern","updated_at":"2025-13-01"})",
         [this](const Ticket &t) {
             EXPECT_EQ(t.createdAt, now);
             EXPECT_FALSE(t.updatedAt);
         }},
        {"id as text", R"({"id":"42"})", nullptr},
        {"id as 42.0", R"({"id":42.0})", nullptr},
        {"subject as number", R"({"subject":5})", nullptr},
        {"member number as number", R"({"mitgliedernummer":12345})", nullptr},
        {"category id as text", R"({"category_id":"3"})", nullptr},
        {"created_at as number", R"({"created_at":1700000000})", nullptr},
        {"status as list", R"({"status":["open"]})", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json answer = ticketListWith(Json::parse(c.ticket));
        if (!c.check) {
            EXPECT_ANY_THROW(TicketListResponse::fromJson(answer));
            continue;
        }
        const TicketListResponse response = TicketListResponse::fromJson(answer);
        ASSERT_EQ(response.tickets.size(), 1);
        c.check(response.tickets.first());
    }
}

TEST_F(TicketRecordsTest, AnswersNeedTheirListsAndCounts)
{
    struct Case
    {
        const char *answer;
        bool list; // a list answer, else a comments answer
        bool readable;
    };
    const QList<Case> cases = {
        {R"({"success":true,"tickets":[],"total":0})", true, true},
        {R"({"success":true,"tickets":[]})", true, false},
        {R"({"success":true,"tickets":[],"total":"3"})", true, false},
        {R"({"success":true,"tickets":[],"total":3.0})", true, false},
        {R"({"success":true,"tickets":{},"total":0})", true, false},
        {R"({"success":true,"tickets":[1],"total":1})", true, false},
        {R"({"success":true,"total":0})", true, false},
        {R"({"comments":[],"attachments":[]})", false, true},
        {R"({"comments":[],"attachments":[],"ticket_translation":null})", false, true},
        {R"({"comments":[]})", false, false},
        {R"({"attachments":[]})", false, false},
        {R"({"comments":[],"attachments":[],"ticket_translation":[]})", false, false},
        {R"({"comments":[],"attachments":[],"user_language":7})", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        const Json answer = Json::parse(c.answer);
        const auto read = [&] {
            if (c.list)
                TicketListResponse::fromJson(answer);
            else
                TicketCommentsResponse::fromJson(answer);
        };
        if (c.readable) {
            EXPECT_NO_THROW(read());
        } else {
            EXPECT_ANY_THROW(read());
        }
    }
}

TEST_F(TicketRecordsTest, CommentsAttachmentsAndTranslationAreRead)
{
    const TicketCommentsResponse response = TicketCommentsResponse::fromJson(Json::parse(R"({
        "success": true,
        "comments": [
            {"id": 5, "ticket_id": 42, "user_nummer": "V00001", "user_name": "Kai",
             "user_role": "kassierer", "comment": "Hello", "created_at": "2025-03-09 09:00:00",
             "original_comment": "Hallo", "is_translated": true},
            {"is_translated": 1}
        ],
        "attachments": [
            {"id": 7, "ticket_id": 42, "original_filename": "scan.pdf",
             "stored_filename": "x.pdf", "filesize": 1536, "uploaded_at": "2025-03-09T10:05:00"},
            {}
        ],
        "ticket_translation": {"subject": "Fee", "original_subject": "Beitrag",
                               "subject_is_translated": true, "message": "Hi",
                               "message_is_translated": 1},
        "user_language": "en"
    })"));
    ASSERT_EQ(response.comments.size(), 2);
    const TicketComment &first = response.comments.first();
    EXPECT_EQ(first.id, 5);
    EXPECT_EQ(first.userName, QStringLiteral("Kai"));
    EXPECT_EQ(first.userRole, QStringLiteral("kassierer"));
    EXPECT_EQ(first.comment, QStringLiteral("Hello"));
    EXPECT_EQ(first.originalComment, QStringLiteral("Hallo"));
    EXPECT_TRUE(first.isTranslated);
    EXPECT_EQ(first.createdAt, QDateTime(QDate(2025, 3, 9), QTime(9, 0)));
    const TicketComment &second = response.comments.last();
    EXPECT_FALSE(second.isTranslated);
    EXPECT_EQ(second.createdAt, now);
    EXPECT_EQ(second.userRole, QString());

    ASSERT_EQ(response.attachments.size(), 2);
    EXPECT_EQ(response.attachments.first().id, 7);
    EXPECT_EQ(response.attachments.first().originalFilename, QStringLiteral("scan.pdf"));
    EXPECT_EQ(response.attachments.first().filesize, 1536);
    EXPECT_EQ(response.attachments.first().uploadedAt.time(), QTime(10, 5));
    EXPECT_EQ(response.attachments.last().filesize, 0);
    EXPECT_EQ(response.attachments.last().uploadedAt, now);

    ASSERT_TRUE(response.ticketTranslation);
    EXPECT_EQ(response.ticketTranslation->subject, QStringLiteral("Fee"));
    EXPECT_EQ(response.ticketTranslation->originalSubject, QStringLiteral("Beitrag"));
    EXPECT_TRUE(response.ticketTranslation->subjectIsTranslated);
    EXPECT_EQ(response.ticketTranslation->message, QStringLiteral("Hi"));
    EXPECT_FALSE(response.ticketTranslation->originalMessage);
    EXPECT_FALSE(response.ticketTranslation->messageIsTranslated);
}

TEST_F(TicketRecordsTest, FileSizesShowOneDecimalPlaceWithAPoint)
{
    const QList<QPair<qint64, const char *>> cases = {
        {0, "0B"},          {512, "512B"},      {1023, "1023B"},       {1024, "1.0KB"},
        {1536, "1.5KB"},    {1280, "1.3KB"},    {1048575, "1024.0KB"}, {1048576, "1.0MB"},
        {2097152, "2.0MB"}, {1572864, "1.5MB"}, {10485760, "10.0MB"},
    };
    const ScopedCatalogue arabic(QStringLiteral("ar"));
    for (const auto &[bytes, shown] : cases) {
        TicketAttachment attachment;
        attachment.filesize = bytes;
        EXPECT_EQ(attachment.filesizeDisplay(), QString::fromLatin1(shown)) << bytes;
    }
}

TEST_F(TicketRecordsTest, StatusAndPriorityCodesHaveOneTable)
{
    const ScopedCatalogue german;
    struct Case
    {
        const char *code;
        const char *label;
        QRgb color;
    };
    const QList<Case> statuses = {
        {"open", "Offen", 0xFFFF9800},
        {"in_progress", "In Bearbeitung", 0xFF9C27B0},
        {"waiting_member", "Warten auf Mitglied", 0xFF2196F3},
        {"waiting_staff", "Warten auf Mitarbeiter", 0xFF009688},
        {"waiting_authority", "Warten auf Behörde", 0xFF3F51B5},
        {"done", "Erledigt", 0xFF4CAF50},
        {"closed", "closed", 0xFF9E9E9E},
        {"Done", "Done", 0xFF9E9E9E},
    };
    for (const Case &c : statuses) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(TicketCodes::statusLabel(code, german.texts()), QString::fromUtf8(c.label));
        EXPECT_EQ(TicketCodes::statusColor(code), QColor::fromRgb(c.color)) << c.code;
    }
    const QList<Case> priorities = {
        {"high", "Hoch", 0xFFF44336},
        {"medium", "Mittel", 0xFFFF9800},
        {"low", "Niedrig", 0xFF4CAF50},
        {"urgent", "urgent", 0xFF9E9E9E},
    };
    const ScopedCatalogue english(QStringLiteral("en"));
    for (const Case &c : priorities) {
        const QString code = QString::fromLatin1(c.code);
        // The list's badges keep the German word; the details page follows the language.
        EXPECT_EQ(TicketCodes::priorityWord(code), QString::fromUtf8(c.label));
        EXPECT_EQ(TicketCodes::priorityColor(code), QColor::fromRgb(c.color)) << c.code;
    }
    EXPECT_EQ(TicketCodes::priorityLabel(QStringLiteral("high"), english.texts()),
              QStringLiteral("High"));
    EXPECT_EQ(TicketCodes::statusLabel(QStringLiteral("done"), english.texts()),
              english.texts()->ticketStatusDone());
}
