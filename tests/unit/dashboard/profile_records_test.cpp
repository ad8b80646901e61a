/*
 * Checks how JSON answers about devices, sessions and the account become values, and how the
 * dashboard widgets turn these into text, colours and badges. No backend takes part: small JSON
 * texts go through the fromJson and fromAnswer parsers, and the results go to static formatting
 * rules or into a widget. Many tests are tables of input and expected result, with the input
 * printed on failure. Where local time or translated texts matter, a scoped helper is created
 * first and stays in force until the test ends.
 */
#include "l10n/app_localizations.h"
#include "services/api/member_device.h"
#include "services/api/member_session.h"
#include "services/api/profile_account.h"
#include "support/scoped_catalogue.h"
#include "support/scoped_time_zone.h"
#include "widgets/dashboard/mitglieder_device_widget.h"
#include "widgets/dashboard/profile_account_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Malformed text makes parse throw, so a typing error in a test's JSON fails that test instead of
// passing as an empty answer.
nlohmann::ordered_json profileJson(const char *text)
{
    return nlohmann::ordered_json::parse(text);
}

QString rowValue(const MemberDevice &device, const QString &caption)
{
    for (const auto &row : MitgliederDeviceWidget::infoRows(device))
        if (row.caption == caption)
            return row.value;
    return QStringLiteral("<none>");
}

} // namespace

TEST(MemberDeviceAnswer, FlagsCountOnlyTheNumberOneOrTrue)
{
    // Each value is raw JSON text pasted behind the key, so "\"1\"" becomes the string "1" and "1"
    // the number. The strings and the number 2 must leave the flag unset.
    const struct
    {
        const char *value;
        bool set;
    } cases[] = {{"1", true},  {"true", true}, {"\"1\"", false}, {"\"true\"", false},
                 {"0", false}, {"2", false},   {"false", false}, {"null", false}};
    for (const auto &c : cases) {
        const auto device = MemberDevice::fromJson(
            profileJson((std::string(R"({"is_vpn":)") + c.value + "}").c_str()));
        EXPECT_EQ(device.isVpn, c.set) << c.value;
        EXPECT_EQ(rowValue(device, QStringLiteral("VPN")),
                  c.set ? QStringLiteral("Aktiv") : QStringLiteral("Nicht aktiv"))
            << c.value;
    }
}

TEST(MemberDeviceAnswer, RowsShowWhatTheServerSentAndHideWhatIsMissing)
{
    // An empty object stands for a server that sent nothing: the name falls back to Unbekannt,
    // battery and last activity have no row, and a missing os_up_to_date reads as updates being
    // available.
    const auto bare = MemberDevice::fromJson(profileJson("{}"));
    EXPECT_EQ(bare.deviceName, QStringLiteral("Unbekannt"));
    EXPECT_EQ(rowValue(bare, QStringLiteral("Betriebssystem")), QString())
        << "the system row stays, empty";
    EXPECT_EQ(rowValue(bare, QStringLiteral("Akku")), QStringLiteral("<none>"));
    EXPECT_EQ(rowValue(bare, QStringLiteral("Zuletzt aktiv")), QStringLiteral("<none>"));
    EXPECT_EQ(rowValue(bare, QStringLiteral("System-Update")), QStringLiteral("Updates verfügbar"));
    EXPECT_EQ(MitgliederDeviceWidget::deviceTypeLabel(bare.deviceType),
              QStringLiteral("Unbekannt"));

    // is_rooted comes as the number 1 and the other flags as true, so both accepted forms occur in
    // one answer. The battery state is missing, which leaves the brackets behind 76% empty.
    const auto full = MemberDevice::fromJson(profileJson(R"({
        "platform": "android", "battery_level": 76, "disk_free_gb": 12.5,
        "disk_total_gb": 64.0, "app_version": "1.4.0", "os_up_to_date": true,
        "is_rooted": 1, "disk_encrypted": true, "updated_at": "2025-02-20 18:00:00"})"));
    EXPECT_EQ(rowValue(full, QStringLiteral("Betriebssystem")), QStringLiteral("android"));
    EXPECT_EQ(rowValue(full, QStringLiteral("Akku")), QStringLiteral("76% ()"))
        << "a level without a state";
    EXPECT_EQ(rowValue(full, QStringLiteral("Speicher")), QStringLiteral("12.5 GB frei / 64.0 GB"));
    EXPECT_EQ(rowValue(full, QStringLiteral("Client-Version")), QStringLiteral("KALVORO v1.4.0"));
    EXPECT_EQ(rowValue(full, QStringLiteral("Zuletzt aktiv")), QStringLiteral("20.02.2025 18:00"));
    const auto badges = MitgliederDeviceWidget::securityBadges(full);
    // Asserted rather than expected, because the indexing below needs three entries.
    ASSERT_EQ(badges.size(), 3);
    EXPECT_TRUE(badges[0].second);
    EXPECT_FALSE(badges[1].second);
    EXPECT_EQ(badges[2].first, QStringLiteral("⚠️ Gerootet"));
    EXPECT_FALSE(badges[2].second);
}

TEST(MemberSessionAnswer, IdIsAWholeNumberOrZero)
{
    // Digits in a string are accepted, but 17.0 gives 0 although its value is whole, since JSON
    // parsing stores it as a floating-point number. Unusable input ends as 0 too, so 0 means that
    // there is no usable id.
    const struct
    {
        const char *value;
        qint64 id;
    } cases[] = {{"17", 17},     {"\"17\"", 17}, {"1.5", 0},  {"17.0", 0},
                 {"\"abc\"", 0}, {"null", 0},    {"\"\"", 0}, {"true", 0}};
    for (const auto &c : cases) {
        const auto session = MemberSession::fromJson(
            profileJson((std::string(R"({"id":)") + c.value + "}").c_str()));
        EXPECT_EQ(session.id, c.id) << c.value;
    }
    EXPECT_EQ(MemberSession::fromJson(profileJson("{}")).id, 0);
}

TEST(MemberSessionAnswer, DeviceNameFromABracedQueryStringElseUnchanged)
{
    // A name is taken from device_name or name inside braces, with %20 and + both decoded to a
    // space. A JSON object also starts with a brace but has to come back untouched, as does a
    // braced text that holds neither key.
    const struct
    {
        const char *text;
        const char *shown;
    } cases[] = {
        {"{device_name=Pixel%208&platform=android}", "Pixel 8"},
        {"{platform=linux&name=Arbeits+platz}", "Arbeits platz"},
        {R"({"device_name":"Pixel"})", R"({"device_name":"Pixel"})"},
        {"{platform=linux}", "{platform=linux}"},
        {"Firefox on Linux", "Firefox on Linux"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MemberSession::displayName(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown))
            << c.text;
    // The overload without arguments applies the same rule to the text stored in the session, and
    // a missing device_name is stored as Unbekannt.
    EXPECT_EQ(MemberSession::fromJson(profileJson(R"({"device_name":"Tablet"})")).displayName(),
              QStringLiteral("Tablet"));
    EXPECT_EQ(MemberSession::fromJson(profileJson("{}")).deviceText, QStringLiteral("Unbekannt"));
}

TEST(MitgliederDeviceWidgetRules, RecentlyActiveUpToTwentyNineMinutesFiftyNineSeconds)
{
    // The zone must be set before now is built, because both now and the stamps without an offset
    // are read as local time.
    ScopedTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), Qt::LocalTime);
    // At 12:00:00 the stamp 11:30:01 is 29 minutes 59 seconds old and still counts; one second
    // earlier makes it exactly 30 minutes, which no longer does.
    EXPECT_TRUE(
        MitgliederDeviceWidget::isRecentlyActive(QStringLiteral("2025-03-01 11:30:01"), now));
    EXPECT_FALSE(
        MitgliederDeviceWidget::isRecentlyActive(QStringLiteral("2025-03-01 11:30:00"), now));
    // Berlin is one hour ahead of UTC in March before the clock change, so this stamp is 15
    // minutes old. Read as local time it would be 75 minutes old and fail.
    EXPECT_TRUE(
        MitgliederDeviceWidget::isRecentlyActive(QStringLiteral("2025-03-01T10:45:00Z"), now))
        << "a zoned stamp is a moment: 11:45 in Berlin";
    EXPECT_TRUE(
        MitgliederDeviceWidget::isRecentlyActive(QStringLiteral("2025-03-01 13:00:00"), now))
        << "the future counts as active";
    // An empty or unreadable stamp counts as not active instead of raising an error.
    EXPECT_FALSE(MitgliederDeviceWidget::isRecentlyActive(QString(), now));
    EXPECT_FALSE(MitgliederDeviceWidget::isRecentlyActive(QStringLiteral("gestern"), now));
    // This formatter hands the text "null" back unchanged, unlike the one in ProfileAccountTab,
    // which shows a dash for it.
    EXPECT_EQ(MitgliederDeviceWidget::formatDateTime(QStringLiteral("null")),
              QStringLiteral("null"));
}

TEST(MitgliederDeviceWidgetRules, PillsCountAndLogoutAsksForTheSessionId)
{
    // Created before the widget and therefore destroyed after it, so the texts last as long as the
    // widget does.
    ScopedCatalogue catalogue;
    MitgliederDeviceWidget widget;
    widget.setLoading(false);
    widget.setEntries({}, {});
    EXPECT_EQ(widget.devicePillText(), QStringLiteral("0 Geräte"));
    // Looks through the texts of the labels and not their visibility, so it proves that the hint
    // exists in the widget tree.
    bool emptyShown = false;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        emptyShown |= label->text() == QStringLiteral("Keine registrierten Geräte");
    EXPECT_TRUE(emptyShown);

    // Replaces the empty lists. The id is sent as a string and must arrive in the signal below as
    // the number 23. The pills keep the plural form for a count of one.
    widget.setEntries({MemberSession::fromJson(profileJson(R"({"id":"23"})"))},
                      {MemberDevice::fromJson(profileJson("{}"))});
    EXPECT_EQ(widget.devicePillText(), QStringLiteral("1 Geräte"));
    EXPECT_EQ(widget.sessionPillText(), QStringLiteral("1 Sitzungen"));
    QSignalSpy asked(&widget, &MitgliederDeviceWidget::revokeRequested);
    // Found by object name, so renaming the button in the widget breaks this lookup. The assert
    // keeps the click from using a null pointer.
    auto *logout = widget.findChild<QPushButton *>(QStringLiteral("logoutButton"));
    ASSERT_NE(logout, nullptr);
    EXPECT_EQ(logout->text(), QStringLiteral("Logout"));
    logout->click();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toLongLong(), 23);
}

TEST(ProfileAccountAnswer, PayloadUnderDataOrAtTheTop)
{
    // With a data object present, its role wins over the role "x" beside it.
    const auto nested = ProfileAccount::fromAnswer(
        profileJson(R"({"success":true,"role":"x","data":{"role":"vorsitzer","name":"A"}})"));
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->role, QStringLiteral("vorsitzer"));
    // Without a data object the fields are read from the top level. The text "null" counts as no
    // value, and a missing role stays an empty optional. The last check shows that success false
    // yields no account, even when a role is sent.
    const auto top =
        ProfileAccount::fromAnswer(profileJson(R"({"success":true,"deactivated_at":"null"})"));
    ASSERT_TRUE(top);
    EXPECT_FALSE(ProfileAccountTab::hasValue(top->deactivatedAt));
    EXPECT_FALSE(top->role.has_value());
    EXPECT_FALSE(ProfileAccount::fromAnswer(profileJson(R"({"success":false,"role":"x"})")));
}

TEST(ProfileAccountRules, RolesAreComparedExactlyAndDatesShownOrDashed)
{
    ScopedCatalogue catalogue;
    const AppLocalizations &l10n = *catalogue.texts();
    // An unknown spelling is shown as it came and gets the default blue, so kassenpruefer and
    // KASSIERER are not matched to their near namesakes. An empty role gives an empty label, while
    // an absent one gives the dash.
    const struct
    {
        std::optional<QString> role;
        const char *label;
        QRgb color;
    } cases[] = {
        {QStringLiteral("kassenprufer"), "Kassenprüfer", 0xFF2196F3},
        {QStringLiteral("mitgliedergrunder"), "Mitgliedergründer", 0xFFFF5722},
        {QStringLiteral("kassenpruefer"), "kassenpruefer", 0xFF2196F3},
        {QStringLiteral("KASSIERER"), "KASSIERER", 0xFF2196F3},
        {QStringLiteral("kassierer"), "Kassierer", 0xFF3F51B5},
        {QStringLiteral("vorsitzer"), "Vorsitzer", 0xFF9C27B0},
        {QString(), "", 0xFF2196F3},
        {std::nullopt, "—", 0xFF2196F3},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ProfileAccountTab::roleLabel(l10n, c.role), QString::fromUtf8(c.label))
            << c.label;
        // QColor::rgb() reports an opaque alpha, so the expected values start with FF and a
        // transparent colour would not be noticed here.
        EXPECT_EQ(ProfileAccountTab::roleColor(c.role).rgb(), c.color) << c.label;
    }
    using T = ProfileAccountTab;
    // Stamps without an offset keep their clock time, with T or a space between date and time.
    // With +02:00 the time is moved to UTC, so 07:08 becomes 05:08. Unreadable text is passed
    // through, while "null", empty and absent values become the dash.
    EXPECT_EQ(T::formatDateTime(QStringLiteral("2024-03-05T07:08:00")),
              QStringLiteral("05.03.2024, 07:08"));
    EXPECT_EQ(T::formatDateTime(QStringLiteral("2024-03-05 07:08")),
              QStringLiteral("05.03.2024, 07:08"));
    EXPECT_EQ(T::formatDateTime(QStringLiteral("2024-03-05T07:08:00+02:00")),
              QStringLiteral("05.03.2024, 05:08"))
        << "a zoned stamp in UTC";
    EXPECT_EQ(T::formatDateTime(QStringLiteral("bald")), QStringLiteral("bald"));
    EXPECT_EQ(T::formatDateTime(QStringLiteral("null")), QStringLiteral("—"));
    EXPECT_EQ(T::formatDateTime(QString()), QStringLiteral("—"));
    EXPECT_EQ(T::formatDateTime(std::nullopt), QStringLiteral("—"));
}
