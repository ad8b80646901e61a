/*
 * Tests how a stage sheet opened after another was closed takes over that sheet's rows and still
 * shows its own state. The fixture puts a navigator in a window, and the tests open a sheet
 * through it, close it with reject() and open the next with the same or a different view. The
 * order open, close, open matters, since a sheet gets the old rows only once the previous one has
 * let go of them. The views are built from a status answer that runs through
 * WizardAnswers::statusProbe.
 */
#include "services/wizard/wizard_answers.h"
#include "support/navigator_window.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/wizard/wizard_stufe_row.h"
#include "widgets/wizard/wizard_stufen_sheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using SheetJson = nlohmann::ordered_json;

// Eight stages; `rejected` is the one the board turned down, with a note.
WizardStufenSheet::View sheetTestView(int rejected, std::optional<int> expanded)
{
    SheetJson stufen = SheetJson::array();
    for (int stufe = 1; stufe <= 8; ++stufe) {
        SheetJson record{{"stufe", stufe},
                         {"status", stufe == rejected ? "abgelehnt" : "geprueft"},
                         {"geprueft_am", "2025-08-04 10:12:40"}};
        // Only the rejected stage carries a note, so the tests can expect hasNote() and isTinted()
        // on the same single row.
        if (stufe == rejected)
            record["notiz"] = "Bitte neu hochladen";
        stufen.push_back(record);
    }
    WizardStufenSheet::View view;
    view.stufen =
        WizardAnswers::statusProbe(SheetJson{{"success", true}, {"stufen", stufen}})->stufen;
    view.userData.answers = SheetJson{{"vorname", "Lena"}};
    view.expandedStufe = expanded;
    return view;
}

class WizardStufenSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, QSize(480, 900), new Page());
    }

    WizardStufenSheet *open(const WizardStufenSheet::View &view)
    {
        auto *sheet = new WizardStufenSheet();
        sheet->setView(view);
        // The sheet gets its view before it is shown, and the pending events are handled before a
        // test looks at focus, visibility or size.
        navigator->showDialog(sheet, BottomSheet::options());
        QCoreApplication::processEvents();
        return sheet;
    }

    // Closed as a tap beside it does; the navigator deletes it later.
    static void close(WizardStufenSheet *sheet)
    {
        sheet->reject();
        QCoreApplication::processEvents();
    }

    // Declared before the window, so the German texts are in place before any widget is made and
    // go only after the window is destroyed.
    ScopedCatalogue catalogue{QStringLiteral("de")};
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
};

TEST_F(WizardStufenSheetTest, AReopenedSheetShowsTheNewStateAndReportsToTheNewSheetOnly)
{
    WizardStufenSheet *first = open(sheetTestView(3, 1));
    ASSERT_EQ(first->rows().size(), 8);
    ASSERT_TRUE(first->row(3)->isTinted());
    QPointer<WizardStufenSheet> closed = first;
    // A QPointer turns null if the row is destroyed with its sheet, so the comparison further down
    // fails unless this very widget lived on.
    const QPointer<WizardStufeRow> keptRow = first->row(5);
    // Set up before the close, so it would also record a toggle that a row taken over still sent
    // to the old sheet.
    QSignalSpy firstToggles(first, &WizardStufenSheet::rowToggled);
    close(first);

    // The board approved stage 3 and rejected stage 6 meanwhile; stage 2 is open now.
    WizardStufenSheet *second = open(sheetTestView(6, 2));
    ASSERT_EQ(second->rows().size(), 8);
    // Between the two views stages 3 and 6 change their status and 1 and 2 their expansion; 4, 5,
    // 7 and 8 stay the same. The loop covers both kinds of row.
    for (int stufe = 1; stufe <= 8; ++stufe) {
        SCOPED_TRACE(stufe);
        ASSERT_NE(second->row(stufe), nullptr);
        EXPECT_EQ(second->row(stufe)->stufe(), stufe);
        EXPECT_TRUE(second->row(stufe)->isVisible());
        EXPECT_TRUE(second->isAncestorOf(second->row(stufe)));
        EXPECT_EQ(second->row(stufe)->isTinted(), stufe == 6);
        EXPECT_EQ(second->row(stufe)->hasNote(), stufe == 6);
        EXPECT_EQ(second->row(stufe)->isExpanded(), stufe == 2);
    }
    EXPECT_EQ(second->row(6)->noteEntries(), QStringList{QStringLiteral("Bitte neu hochladen")});
    EXPECT_EQ(second->row(3)->badgeText(), QStringLiteral("Geprüft"));
    // A stage whose state did not change was not built again.
    EXPECT_EQ(second->row(5), keptRow.data());

    QSignalSpy secondToggles(second, &WizardStufenSheet::rowToggled);
    // Stage 4 is approved and collapsed in both views, so the click lands on a row whose state did
    // not change between the sheets.
    QTest::mouseClick(second->row(4), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(secondToggles.size(), 1);
    EXPECT_EQ(secondToggles.first().first().toInt(), 4);
    EXPECT_TRUE(firstToggles.isEmpty());
    // The closed sheet keeps nothing it could still show.
    if (closed) {
        EXPECT_TRUE(closed->rows().isEmpty());
    }
    close(second);
}

TEST_F(WizardStufenSheetTest, ASheetOpenedInAnotherLanguageShowsThatLanguage)
{
    // Both sheets get the same view, so the language is the only difference that can call for new
    // row texts.
    close(open(sheetTestView(3, std::nullopt)));
    ScopedCatalogue english(QStringLiteral("en"));
    WizardStufenSheet *sheet = open(sheetTestView(3, std::nullopt));
    ASSERT_EQ(sheet->rows().size(), 8);
    EXPECT_EQ(sheet->row(1)->badgeText(), QStringLiteral("Approved"));
    close(sheet);
}

TEST_F(WizardStufenSheetTest, TheKeyboardMovesThroughTheRowsOfAReopenedSheetInOrder)
{
    close(open(sheetTestView(3, std::nullopt)));
    WizardStufenSheet *sheet = open(sheetTestView(3, std::nullopt));
    sheet->row(1)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet->row(1)->hasFocus());
    // The kept rows came over as one block: Tab still goes from each row to the next.
    const QList<int> order{2, 3};
    for (const int stufe : order) {
        // The key goes to whichever widget has the focus, not to a named row, so an extra stop
        // between two rows would fail the test.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(sheet->row(stufe)->hasFocus()) << "stage " << stufe;
    }
    QSignalSpy toggles(sheet, &WizardStufenSheet::rowToggled);
    QTest::keyClick(sheet->row(3), Qt::Key_Space);
    ASSERT_EQ(toggles.size(), 1);
    EXPECT_EQ(toggles.first().first().toInt(), 3);
    close(sheet);
}

TEST_F(WizardStufenSheetTest, AReopenedSheetLooksAsAFreshlyBuiltOne)
{
    close(open(sheetTestView(3, 1)));
    // Takes over the rows the closed sheet left.
    WizardStufenSheet *reopened = open(sheetTestView(6, 4));
    // Opened over it while it holds those rows, so built from nothing.
    WizardStufenSheet *fresh = open(sheetTestView(6, 4));
    // Images of different sizes are never equal, so the size is checked first to give the clearer
    // failure.
    ASSERT_EQ(reopened->size(), fresh->size());
    // grab() renders each widget by itself, so the sheet lying on top does not show up in the
    // picture of the one below.
    EXPECT_EQ(reopened->grab().toImage(), fresh->grab().toImage());
    close(fresh);
    close(reopened);
}

} // namespace
