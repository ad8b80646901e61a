#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"

#include "utils/clock.h"
#include "utils/localized_date.h"
#include "widgets/kit/date_picker_dialog.h"
#include "widgets/kit/month_grid.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

TEST(LocalizedDateTest, SkeletonsInEachLanguageWithAsciiDigits)
{
    const QDate founding(2025, 8, 1);
    EXPECT_EQ(LocalizedDate::longDate(founding, u"de"), QStringLiteral("1. August 2025"));
    EXPECT_EQ(LocalizedDate::mediumDate(founding, u"de"), QStringLiteral("1. Aug. 2025"));
    EXPECT_EQ(LocalizedDate::longDate(QDate(2000, 3, 15), u"de"), QStringLiteral("15. März 2000"));
    EXPECT_EQ(LocalizedDate::longDate(founding, u"en"), QStringLiteral("August 1, 2025"));
    for (const char *language : {"ar", "uk", "el", "tr", "bg"}) {
        SCOPED_TRACE(language);
        const QString text = LocalizedDate::longDate(founding, QString::fromLatin1(language));
        EXPECT_TRUE(text.contains(QStringLiteral("2025"))) << text.toStdString();
        for (const QChar c : text)
            EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7F) << text.toStdString();
    }
    EXPECT_TRUE(LocalizedDate::longDate(QDate(), u"de").isEmpty());
}

class DatePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        page = new Page();
        navigator = showNavigator(*window, {480, 800}, page);
    }

    DatePickerDialog *openDialog() { return qobject_cast<DatePickerDialog *>(navigator->top()); }

    ScopedCatalogue catalogue;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    Page *page = nullptr;
};

TEST_F(DatePickerTest, PickingWaitsForTheDialogWithoutBlocking)
{
    std::optional<std::optional<QDate>> picked;
    const DatePickerOptions options{QDate(2026, 1, 10), QDate(2025, 8, 1), QDate(2026, 1, 10),
                                    QStringLiteral("Mitgliedschaftsbeginn")};
    auto task = [](QWidget *context, DatePickerOptions o,
                   std::optional<std::optional<QDate>> *out) -> QCoro::Task<> {
        *out = co_await DatePickerDialog::pick(context, o);
    }(page, options, &picked);
    DatePickerDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(picked.has_value()) << "the event loop runs on";
    EXPECT_EQ(dialog->selectedDate(), QDate(2026, 1, 10));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Bestätigen"));

    // Days outside the span are inactive; a click picks one inside.
    EXPECT_FALSE(dialog->grid()->dayButton(QDate(2026, 1, 11))->isEnabled());
    QTest::mouseClick(dialog->grid()->dayButton(QDate(2026, 1, 3)), Qt::LeftButton);
    EXPECT_EQ(dialog->selectedDate(), QDate(2026, 1, 3));
    // The year list offers only the span's years; the month moves within it.
    EXPECT_EQ(dialog->yearBox()->count(), 2);
    dialog->setSelectedDate(QDate(2025, 7, 1));
    EXPECT_EQ(dialog->selectedDate(), QDate(2025, 8, 1));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
    EXPECT_EQ(*picked, QDate(2025, 8, 1));

    // Cancelled: nothing.
    picked.reset();
    auto again = [](QWidget *context, DatePickerOptions o,
                    std::optional<std::optional<QDate>> *out) -> QCoro::Task<> {
        *out = co_await DatePickerDialog::pick(context, o);
    }(page, options, &picked);
    ASSERT_NE(openDialog(), nullptr);
    QTest::mouseClick(openDialog()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
    EXPECT_FALSE(picked->has_value());
}

TEST_F(DatePickerTest, ArrowKeysMoveTheDayAcrossMonths)
{
    MonthGrid grid;
    grid.setRange(QDate(1906, 1, 1), QDate(2026, 1, 10));
    grid.setSelectedDate(QDate(2001, 3, 31));
    grid.show();
    QToolButton *day = grid.dayButton(QDate(2001, 3, 31));
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->text(), QStringLiteral("31"));
    QTest::keyClick(day, Qt::Key_Right);
    EXPECT_EQ(grid.selectedDate(), QDate(2001, 4, 1));
    EXPECT_EQ(grid.shownMonth(), QDate(2001, 4, 1));
    QTest::keyClick(grid.dayButton(QDate(2001, 4, 1)), Qt::Key_Up);
    EXPECT_EQ(grid.selectedDate(), QDate(2001, 3, 25));
    // The span's end stops it.
    grid.setSelectedDate(QDate(2026, 1, 9));
    QTest::keyClick(grid.dayButton(QDate(2026, 1, 9)), Qt::Key_Down);
    EXPECT_EQ(grid.selectedDate(), QDate(2026, 1, 10));
}

// Without dates of its own, the picker opens on today as the app's clock gives it, and today is
// the last day it offers; a grid with nothing selected shows that day's month.
TEST_F(DatePickerTest, TodayComesFromTheAppsClock)
{
    Clock::setFixed(QDateTime(QDate(2031, 2, 14), QTime(9, 30)));
    {
        DatePickerDialog dialog(DatePickerOptions{});
        EXPECT_EQ(dialog.selectedDate(), QDate(2031, 2, 14));
        EXPECT_EQ(dialog.grid()->shownMonth(), QDate(2031, 2, 1));
        QToolButton *tomorrow = dialog.grid()->dayButton(QDate(2031, 2, 15));
        ASSERT_NE(tomorrow, nullptr);
        EXPECT_FALSE(tomorrow->isEnabled());

        MonthGrid grid;
        EXPECT_EQ(grid.selectedDate(), QDate(2031, 2, 14));
        EXPECT_EQ(grid.shownMonth(), QDate(2031, 2, 1));
    }
    Clock::reset();
}
