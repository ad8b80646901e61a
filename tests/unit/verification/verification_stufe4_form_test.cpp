#include "support/scoped_catalogue.h"
#include "widgets/verification/verification_notice_box.h"
#include "widgets/verification/verification_stufe4_form.h"

#include <QComboBox>

#include <gtest/gtest.h>

// Stage 4 of the verification record: the list of payment days holds the days alone; while
// no day is stored none of them is selected.
TEST(VerificationStufe4FormTest, ThePaymentDayListHoldsOnlyDays)
{
    ScopedCatalogue catalogue;
    VerificationStufe4Form form;
    form.retranslate();
    QComboBox *days = form.dayBox();
    ASSERT_EQ(days->count(), 31);
    for (int i = 0; i < days->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(days->itemData(i).toInt(), i + 1);
        EXPECT_FALSE(days->itemText(i).isEmpty());
    }
    EXPECT_EQ(days->currentIndex(), -1);
    EXPECT_TRUE(days->currentText().isEmpty());
    EXPECT_FALSE(form.zahlungstag().has_value());

    form.setZahlungstag(15);
    EXPECT_EQ(days->currentIndex(), 14);
    EXPECT_EQ(days->currentText(), days->itemText(14));
    EXPECT_FALSE(form.reminder()->isHidden());

    // A day chosen from the list is the day stored next.
    days->setCurrentIndex(0);
    Q_EMIT days->activated(0);
    EXPECT_EQ(form.zahlungstag(), 1);

    form.setZahlungstag(std::nullopt);
    EXPECT_EQ(days->currentIndex(), -1);
    EXPECT_TRUE(form.reminder()->isHidden());
    // A language switch keeps the empty choice and names every day.
    form.retranslate();
    EXPECT_EQ(days->currentIndex(), -1);
    EXPECT_FALSE(days->itemText(0).isEmpty());
}
