/*
 * Feeds JSON bodies to the WizardAnswers readers and checks what they return or refuse. Most tests
 * work through a table: answerOf parses the body, then the reader's result is compared, or refuses
 * confirms that it threw std::runtime_error. Across the readers, a missing required field or a
 * value of the wrong type is mostly refused, while unknown words in a known field fall back to a
 * default or to no value. The two failure readers are the exception, since they turn odd input
 * into text or nothing. The tests share no state.
 */
#include "services/wizard/wizard_answers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

using AnswerJson = nlohmann::ordered_json;

namespace {

// Throws the JSON library's own parse error on malformed text. The tables call it outside the
// refuses lambda, so a badly written body can't pass as a refusal by the reader.
AnswerJson answerOf(const char *text)
{
    return AnswerJson::parse(text);
}

// True when the read refuses the answer as the readers do: with std::runtime_error.
bool refuses(const std::function<void()> &read)
{
    // The JSON library's exceptions derive from std::exception but not from std::runtime_error. A
    // type error that leaks out of a reader therefore isn't caught here and fails the test.
    try {
        read();
    } catch (const std::runtime_error &) {
        return true;
    }
    return false;
}

} // namespace

TEST(WizardAnswersStart, TheServersStepOrARefusal)
{
    struct Case
    {
        const char *name;
        const char *body;
        std::optional<WizardStep> step; // none: refused
    };
    // A step sent as text but not recognised, even an empty one, falls back to the intro. A
    // missing id, a null or numeric step, or a body that isn't an object is refused.
    const Case cases[] = {
        {"resumed at 3", R"({"success":true,"anonymous_id":"a1","current_step":"3"})",
         WizardStep::stufe3},
        {"unknown step", R"({"success":true,"anonymous_id":"a1","current_step":"9z"})",
         WizardStep::intro},
        {"empty step", R"({"success":true,"anonymous_id":"a1","current_step":""})",
         WizardStep::intro},
        {"no id", R"({"success":true,"current_step":"1a"})", std::nullopt},
        {"null step", R"({"success":true,"anonymous_id":"a1","current_step":null})", std::nullopt},
        {"step as a number", R"({"success":true,"anonymous_id":"a1","current_step":3})",
         std::nullopt},
        {"a list", "[]", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AnswerJson answer = answerOf(c.body);
        if (!c.step) {
            EXPECT_TRUE(refuses([&] { WizardAnswers::startResult(answer); }));
            continue;
        }
        EXPECT_EQ(WizardAnswers::startResult(answer).step, *c.step);
    }
}

TEST(WizardAnswersState, SavedAnswersNoticesAndTheirTypes)
{
    // The notice list mixes three cases: 7.0 is a whole number and is read as id 7, the bare text
    // entry is dropped, and an entry with only an id is kept with an empty file name.
    const WizardState state = WizardAnswers::state(answerOf(R"({
        "success": true, "current_step": 4, "mitgliedernummer": "A10001",
        "data": {"vorname": "Erika", "satzung_read": 1},
        "leistungsbescheid_files": [{"id": 7.0, "file_name": "bescheid.pdf", "file_size": 12,
                                     "mime_type": "application/pdf"},
                                    "skipped", {"id": 8}]
    })"));
    EXPECT_EQ(state.currentStep, AnswerJson(4)); // kept as sent
    EXPECT_EQ(state.mitgliedernummer, QStringLiteral("A10001"));
    EXPECT_EQ(state.data["vorname"], "Erika");
    EXPECT_EQ(state.leistungsbescheidFiles,
              (QList<WizardBescheidFile>{{7, QStringLiteral("bescheid.pdf")}, {8, QString()}}));

    // Absent fields are not errors here. A null data becomes an empty object, so callers can look
    // up keys without testing for null first.
    const WizardState bare = WizardAnswers::state(answerOf(R"({"success":true,"data":null})"));
    EXPECT_TRUE(bare.currentStep.is_null());
    EXPECT_FALSE(bare.mitgliedernummer.has_value());
    EXPECT_EQ(bare.data, AnswerJson::object());
    EXPECT_TRUE(bare.leistungsbescheidFiles.isEmpty());

    // Each body breaks one rule: data must be an object, the number must be text, the notices must
    // be a list, and a notice needs a numeric id. A file_size given as text is refused too,
    // although the file name and id are all that the comparison above uses. The last body isn't an
    // object at all.
    const char *refused[] = {
        R"({"success":true,"data":[]})",
        R"({"success":true,"mitgliedernummer":10001})",
        R"({"success":true,"leistungsbescheid_files":{"id":1}})",
        R"({"success":true,"leistungsbescheid_files":[{"file_name":"x.pdf"}]})",
        R"({"success":true,"leistungsbescheid_files":[{"id":"1"}]})",
        R"({"success":true,"leistungsbescheid_files":[{"id":1,"file_size":"12"}]})",
        "\"text\"",
    };
    for (const char *body : refused) {
        SCOPED_TRACE(body);
        const AnswerJson answer = answerOf(body);
        EXPECT_TRUE(refuses([&] { WizardAnswers::state(answer); }));
    }
}

TEST(WizardAnswersCheckAge, TheVerdictAndTheDuplicateCase)
{
    // Three outcomes are told apart: refused means the reader throws, an empty status means it
    // returns no result, and otherwise the status and duplicate must match.
    struct Case
    {
        const char *name;
        const char *body;
        bool refused;
        std::optional<WizardAgeStatus> status; // none: no verdict
        std::optional<WizardDuplicateAction> duplicate = std::nullopt;
    };
    // Only the boolean true counts as found, so the text "true" yields no duplicate even with a
    // valid action. An unknown action also drops the duplicate but keeps the verdict. An unknown
    // or absent verdict gives no result, whereas a value of the wrong type is refused.
    const Case cases[] = {
        {"adult", R"({"success":true,"status":"ok","duplicate":{"found":false}})", false,
         WizardAgeStatus::ok},
        {"minor", R"({"success":true,"status":"minor"})", false, WizardAgeStatus::minor},
        {"too young", R"({"success":true,"status":"too_young"})", false, WizardAgeStatus::tooYoung},
        {"known person",
         R"({"success":true,"status":"ok","duplicate":{"found":true,"action":"call_us"}})", false,
         WizardAgeStatus::ok, WizardDuplicateAction::callUs},
        {"found as text",
         R"({"success":true,"status":"ok","duplicate":{"found":"true","action":"login"}})", false,
         WizardAgeStatus::ok},
        {"unknown action",
         R"({"success":true,"status":"ok","duplicate":{"found":true,"action":"wait"}})", false,
         WizardAgeStatus::ok},
        {"unknown verdict", R"({"success":true,"status":"old"})", false, std::nullopt},
        {"no verdict", R"({"success":true})", false, std::nullopt},
        {"verdict as a number", R"({"success":true,"status":1})", true, std::nullopt},
        {"duplicate as a list", R"({"success":true,"status":"ok","duplicate":[]})", true,
         std::nullopt},
        {"action as a number",
         R"({"success":true,"status":"ok","duplicate":{"found":true,"action":2}})", true,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AnswerJson answer = answerOf(c.body);
        if (c.refused) {
            EXPECT_TRUE(refuses([&] { WizardAnswers::checkAgeResult(answer); }));
            continue;
        }
        const std::optional<WizardCheckAgeResult> result = WizardAnswers::checkAgeResult(answer);
        // Has to be an ASSERT: once both sides agree, a present result also guarantees that
        // c.status can be dereferenced below.
        ASSERT_EQ(result.has_value(), c.status.has_value());
        if (!result)
            continue;
        EXPECT_EQ(result->status, *c.status);
        EXPECT_EQ(result->duplicateAction, c.duplicate);
    }
}

TEST(WizardAnswersFinalize, TheReservedNumberOrARefusal)
{
    const WizardFinalizeResult full = WizardAnswers::finalizeResult(
        answerOf(R"({"success":true,"mitgliedernummer":"A10077","user_id":501,"status":"neu",)"
                 R"("is_minor":true,"message":"Antrag eingegangen"})"));
    EXPECT_EQ(full.mitgliedernummer, QStringLiteral("A10077"));
    EXPECT_TRUE(full.isMinor);
    EXPECT_EQ(full.message, QStringLiteral("Antrag eingegangen"));

    // A user_id of 5.5 passes because it is a number, and a missing message reads as empty text.
    const WizardFinalizeResult plain = WizardAnswers::finalizeResult(answerOf(
        R"({"success":true,"mitgliedernummer":"A10078","user_id":5.5,"status":"neu","is_minor":1})"));
    EXPECT_FALSE(plain.isMinor); // only the boolean true counts
    EXPECT_TRUE(plain.message.isEmpty());

    // In turn: no member number, no user_id, a user_id as text, no status, and a message that is
    // not text. The message may be left out, but if it is sent its type has to be right.
    const char *refused[] = {
        R"({"success":true,"user_id":501,"status":"neu"})",
        R"({"success":true,"mitgliedernummer":"A1","status":"neu"})",
        R"({"success":true,"mitgliedernummer":"A1","user_id":"501","status":"neu"})",
        R"({"success":true,"mitgliedernummer":"A1","user_id":501})",
        R"({"success":true,"mitgliedernummer":"A1","user_id":501,"status":"neu","message":1})",
    };
    for (const char *body : refused) {
        SCOPED_TRACE(body);
        const AnswerJson answer = answerOf(body);
        EXPECT_TRUE(refuses([&] { WizardAnswers::finalizeResult(answer); }));
    }
}

TEST(WizardAnswersStatus, NumbersPastTheirTypeAreRefused)
{
    // The first id is about 7.8e20, beyond even an unsigned 64-bit integer, whose limit is about
    // 1.8e19. 4294967298 is 2^32 + 2: cut down to 32 bits it would become 2 and look like a real
    // stage, so the range must be checked before narrowing.
    const char *refused[] = {
        R"({"success":true,"mitgliedernummer":"A1","user_id":777777777777777777501})",
        R"({"success":true,"stufen":[{"stufe":1e300,"status":"offen"}]})",
        R"({"success":true,"stufen":[{"stufe":4294967298,"status":"offen"}]})",
    };
    for (const char *body : refused) {
        SCOPED_TRACE(body);
        const AnswerJson answer = answerOf(body);
        EXPECT_TRUE(refuses([&] { WizardAnswers::statusProbe(answer); }));
    }
}

TEST(WizardAnswersUpload, EveryNoticeAfterTheUploadOrARefusal)
{
    // The result comes from the files list alone, in the order sent. The file just uploaded, id 2,
    // is not added a second time.
    const QList<WizardBescheidFile> files = WizardAnswers::uploadedFiles(
        answerOf(R"({"success":true,"file":{"id":2,"file_name":"b.pdf"},"total_bytes":2048,)"
                 R"("files":[{"id":1,"file_name":"a.pdf"},{"id":2,"file_name":"b.pdf"}]})"));
    EXPECT_EQ(files, (QList<WizardBescheidFile>{{1, QStringLiteral("a.pdf")},
                                                {2, QStringLiteral("b.pdf")}}));
    // Without a list the result is empty, and a file entry that isn't an object is ignored. Once
    // it is an object, its id is checked, as the refused bodies below show.
    EXPECT_TRUE(WizardAnswers::uploadedFiles(answerOf(R"({"success":true,"file":"x"})")).isEmpty());

    const char *refused[] = {
        R"({"success":true,"files":{}})",
        R"({"success":true,"file":{"file_name":"b.pdf"}})",
        R"({"success":true,"total_bytes":"2048"})",
        R"({"success":true,"file":{"id":1e30,"file_name":"b.pdf"}})",
        // Found by the fuzzer: a file id past 64 bits.
        R"({"statuss":true,"fiamees":[{"id":9001,"file_]siz!=us!#!mimedtype":"ream"}],)"
        R"("file":{"id":9070007777777777700011111101,"file_name":"bestrefileam"},"to}sstjytes":15})",
    };
    for (const char *body : refused) {
        SCOPED_TRACE(body);
        const AnswerJson answer = answerOf(body);
        EXPECT_TRUE(refuses([&] { WizardAnswers::uploadedFiles(answer); }));
    }
}

TEST(WizardAnswersRefusals, CodeAndMessageAreReadLeniently)
{
    struct Case
    {
        const char *body;
        std::optional<QString> code;
        std::optional<QString> message;
    };
    // A code must be text, so 7 gives none. A message of another type is turned into its compact
    // JSON text, for example 413 into "413", so that something can still be shown. Null counts as
    // absent, and a body that isn't an object gives neither value instead of throwing.
    const Case cases[] = {
        {R"({"success":false,"code":"too_many_withdrawals","message":"Zu oft"})",
         QStringLiteral("too_many_withdrawals"), QStringLiteral("Zu oft")},
        {R"({"success":false,"code":7,"message":{"de":"Limit"}})", std::nullopt,
         QStringLiteral(R"({"de":"Limit"})")},
        {R"({"success":false,"message":413})", std::nullopt, QStringLiteral("413")},
        {R"({"success":false,"code":null,"message":null})", std::nullopt, std::nullopt},
        {R"(["code","message"])", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const AnswerJson answer = answerOf(c.body);
        EXPECT_EQ(WizardAnswers::failureCode(answer), c.code);
        EXPECT_EQ(WizardAnswers::failureMessage(answer), c.message);
    }
}
