#include "l10n/app_localizations.h"
#include "services/api/member_status.h"
#include "support/scoped_catalogue.h"

#include <gtest/gtest.h>

TEST(MemberStatus, LabelsAndColoursOfEveryCode)
{
    ScopedCatalogue catalogue;
    const AppLocalizations &l10n = *catalogue.texts();
    const struct
    {
        std::optional<QString> code;
        const char *label;
        QRgb color;
    } cases[] = {
        {QStringLiteral("neu"), "Neu", 0xFFFF9800},
        {QStringLiteral("active"), "Aktiv", 0xFF4CAF50},
        {QStringLiteral("suspended"), "Gesperrt", 0xFFF44336},
        {QStringLiteral("gekuendigt"), "Gekündigt", 0xFF9E9E9E},
        {QStringLiteral("deleted"), "Gelöscht", 0xFFB71C1C},
        {std::nullopt, "Unbekannt", 0xFF9E9E9E},
        {QString(), "Unbekannt", 0xFF9E9E9E},
        {QStringLiteral("ruhend"), "ruhend", 0xFF9E9E9E},
        {QStringLiteral("Active"), "Active", 0xFF9E9E9E},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.code.value_or(QStringLiteral("<missing>")).toStdString());
        EXPECT_EQ(MemberStatus::label(l10n, row.code), QString::fromUtf8(row.label));
        EXPECT_EQ(MemberStatus::color(row.code), QColor::fromRgb(row.color));
    }
    EXPECT_EQ(MemberStatus::table().size(), 5u);
}
