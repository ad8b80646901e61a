#include "support/scoped_time_zone.h"
#include "utils/iso_date_time.h"

#include <gtest/gtest.h>

namespace {
const QString kFull = QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz");
}

TEST(IsoDateTime, ReadsTheServersFormsKeepingFieldsAndOffset)
{
    const struct
    {
        const char *text;
        const char *asWritten; // kFull; the written fields
        const char *utc;       // kFull; converted when there is a zone
        bool hasTime;
        bool hasZone;
        int offset;
    } cases[] = {
        {"2024-03-05", "05.03.2024 00:00:00.000", "05.03.2024 00:00:00.000", false, false, 0},
        {"2025-01-31 18:05:00", "31.01.2025 18:05:00.000", "31.01.2025 18:05:00.000", true, false,
         0},
        {"2024-03-05T18", "05.03.2024 18:00:00.000", "05.03.2024 18:00:00.000", true, false, 0},
        {"2024-03-05T18:07", "05.03.2024 18:07:00.000", "05.03.2024 18:07:00.000", true, false, 0},
        {"2024-03-05T23:30:00Z", "05.03.2024 23:30:00.000", "05.03.2024 23:30:00.000", true, true,
         0},
        {"2024-03-05 23:30:00+02:00", "05.03.2024 23:30:00.000", "05.03.2024 21:30:00.000", true,
         true, 7200},
        {"2024-03-05T00:30:00+02", "05.03.2024 00:30:00.000", "04.03.2024 22:30:00.000", true, true,
         7200},
        {"2024-03-05T23:30-0530", "05.03.2024 23:30:00.000", "06.03.2024 05:00:00.000", true, true,
         -19800},
        {"2024-03-05T10:15:30.123456Z", "05.03.2024 10:15:30.123", "05.03.2024 10:15:30.123", true,
         true, 0},
        {"2024-03-05T10:15:30,5", "05.03.2024 10:15:30.500", "05.03.2024 10:15:30.500", true, false,
         0},
        {"2024-03-05t10:15z", "05.03.2024 10:15:00.000", "05.03.2024 10:15:00.000", true, true, 0},
        {" 2024-12-31T23:59:59-00:30 ", "31.12.2024 23:59:59.000", "01.01.2025 00:29:59.000", true,
         true, -1800},
        {"2024-02-29", "29.02.2024 00:00:00.000", "29.02.2024 00:00:00.000", false, false, 0},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.text);
        const std::optional<IsoDateTime> stamp = IsoDateTime::read(QString::fromLatin1(row.text));
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->format(kFull, IsoDateTime::Shown::AsWritten),
                  QString::fromLatin1(row.asWritten));
        EXPECT_EQ(stamp->format(kFull, IsoDateTime::Shown::Utc), QString::fromLatin1(row.utc));
        EXPECT_EQ(stamp->hasTime(), row.hasTime);
        EXPECT_EQ(stamp->hasZone(), row.hasZone);
        EXPECT_EQ(stamp->offsetSeconds(), row.offset);
    }
}

TEST(IsoDateTime, RefusesWhatIsNotOneOfTheForms)
{
    const char *const cases[] = {
        "",
        "bald",
        "05.03.2024",
        "24-03-05",
        "2024-3-5",
        "2024-02-30",
        "2023-02-29",
        "2024-13-01",
        "0000-01-01",
        "2024-03-05T",
        "2024-03-05X10:15",
        "2024-03-05T24:00",
        "2024-03-05T10:60",
        "2024-03-05T10:15:60",
        "2024-03-05T10:15:30.",
        "2024-03-05T1015",
        "2024-03-05Z",
        "2024-03-05T10:15+24:00",
        "2024-03-05T10:15+02:60",
        "2024-03-05T10:15+02:",
        "2024-03-05T10:15+2",
        "2024-03-05T10:15:00Z junk",
        "2024-03-05T10:15:00ZZ",
    };
    for (const char *text : cases)
        EXPECT_FALSE(IsoDateTime::read(QString::fromLatin1(text))) << text;
    // Digits of other scripts are no ISO digits.
    EXPECT_FALSE(IsoDateTime::read(QStringLiteral("２０２４-03-05")));
}

TEST(IsoDateTime, TheDevicesZoneMovesOnlyWhatTheCallerConverts)
{
    const struct
    {
        const char *zone;
        const char *local; // "2024-03-05T23:30:00Z" in that zone
    } zones[] = {
        {"Europe/Berlin", "06.03.2024 00:30"},
        {"America/Los_Angeles", "05.03.2024 15:30"},
    };
    for (const auto &row : zones) {
        SCOPED_TRACE(row.zone);
        ScopedTimeZone zone(row.zone);
        const auto stamp = IsoDateTime::read(u"2024-03-05T23:30:00Z");
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->format(u"dd.MM.yyyy HH:mm", IsoDateTime::Shown::Utc),
                  QStringLiteral("05.03.2024 23:30"));
        EXPECT_EQ(stamp->format(u"dd.MM.yyyy HH:mm", IsoDateTime::Shown::Local),
                  QString::fromLatin1(row.local));
        // Without a zone the fields stay as written, even in a daylight-saving gap.
        const auto gap = IsoDateTime::read(u"2024-03-31 02:30:00");
        ASSERT_TRUE(gap);
        EXPECT_EQ(gap->format(u"dd.MM.yyyy HH:mm", IsoDateTime::Shown::Local),
                  QStringLiteral("31.03.2024 02:30"));
    }
}

TEST(IsoDateTime, FormatTextKeepsWhatItCannotRead)
{
    const struct
    {
        const char *text;
        const char *shown;
    } cases[] = {
        {"", ""},
        {"bald", "bald"},
        {"2024-03-05T23:30:00Z", "05.03.2024"},
        {"2024-11-02", "02.11.2024"},
        {"2024-03-05T00:30:00+02:00", "04.03.2024"},
        {"31/12/2024", "31/12/2024"},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(IsoDateTime::formatText(QString::fromLatin1(row.text), u"dd.MM.yyyy",
                                          IsoDateTime::Shown::Utc),
                  QString::fromLatin1(row.shown))
            << row.text;
    }
}
