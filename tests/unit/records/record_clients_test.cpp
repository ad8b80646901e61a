// The profile, records and verification services ask the client in place: a stand-in while it
// lives (its answers read by the services' own readers), the REST client's once it is gone.
#include "services/api/profile_requests.h"
#include "services/records/api_records_api.h"
#include "services/records/records_service.h"
#include "services/verification/api_verification_api.h"
#include "services/verification/verification_service.h"
#include "support/fake_profile_api.h"
#include "support/fake_records_api.h"
#include "support/fake_verification_api.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

TEST(RecordClients, TheServicesReadTheStandInsAnswersAndTheRestClientIsBackAfter)
{
    using Json = nlohmann::ordered_json;
    {
        FakeRecordsApi records;
        // The total of 5 stands beside a single entry, so the checks below tell the server's count
        // from the length of the list.
        records.dokumente = Json::parse(R"({"success": true, "data": {"stats": {"total": 5},
            "dokumente": [{"id": 3, "dokument_name": "Satzung"}]}})");
        // This refusal reaches the caller as a message inside the answer, not as an exception.
        records.profile = Json{{"success", false}, {"message", "Mitglied nicht gefunden"}};
        const ServiceAnswer<DokumenteList> dokumente =
            runTask(RecordsService::instance().loadDokumente());
        ASSERT_TRUE(dokumente);
        EXPECT_EQ(dokumente->total, 5);
        ASSERT_EQ(dokumente->dokumente.size(), 1);
        EXPECT_EQ(dokumente->dokumente[0].id, std::optional<qint64>(3));
        const ServiceAnswer<MitgliedProfile> profile =
            runTask(RecordsService::instance().loadProfile(QStringLiteral("M-1001")));
        EXPECT_EQ(profile.refusalMessage(), QStringLiteral("Mitglied nicht gefunden"));
        // The log keeps call order and arguments, which shows that the member number went through
        // unchanged and that each load asked once.
        EXPECT_EQ(records.calls, (QStringList{QStringLiteral("getMyDokumente"),
                                              QStringLiteral("getProfile M-1001")}));

        FakeVerificationApi verification;
        verification.profile = Json{{"success", true}, {"telefon_fix", "030 123456"}};
        verification.saved = Json{{"success", false}, {"message", "Gesperrt"}};
        const ServiceAnswer<void> saved = runTask(
            VerificationService::instance().saveZahlungsdaten(QStringLiteral("lastschrift"), 15));
        EXPECT_EQ(saved.refusalMessage(), QStringLiteral("Gesperrt"));
        const ServiceAnswer<QString> landline =
            runTask(VerificationService::instance().loadLandline(QStringLiteral("M-1001")));
        ASSERT_TRUE(landline);
        EXPECT_EQ(*landline, QStringLiteral("030 123456"));
        // Loading the landline goes through getProfile and picks telefon_fix out of the answer,
        // which is why the log has no call of its own for it.
        EXPECT_EQ(verification.calls,
                  (QStringList{QStringLiteral("updateZahlungsdaten lastschrift 15"),
                               QStringLiteral("getProfile M-1001")}));

        FakeProfileApi profileCalls;
        EXPECT_EQ(&ProfileApi::instance(), &profileCalls);
    }
    EXPECT_NE(dynamic_cast<ApiRecordsApi *>(&RecordsApi::instance()), nullptr);
    EXPECT_NE(dynamic_cast<ApiVerificationApi *>(&VerificationApi::instance()), nullptr);
    EXPECT_NE(dynamic_cast<ProfileRequests *>(&ProfileApi::instance()), nullptr);
}
