// The brand pages' scroll bar: a slim translucent handle drawn by the app's style, with no arrows
// and no groove, that still scrolls like any scroll bar.
#include "widgets/kit/brand_scroll_area.h"
#include "widgets/kit/theme.h"

#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class BrandScrollAreaTest : public ::testing::Test
{
protected:
    void show(int sheetHeight)
    {
        Theme::apply();
        area = std::make_unique<BrandScrollArea>();
        auto *sheet = new QWidget();
        sheet->setMinimumHeight(sheetHeight);
        area->setSheet(sheet);
        area->resize(300, 400);
        area->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
        bar = area->verticalScrollBar();
    }

    QRect handle() const
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                            QStyle::SC_ScrollBarSlider, bar);
    }

    std::unique_ptr<BrandScrollArea> area;
    QScrollBar *bar = nullptr;
};

TEST_F(BrandScrollAreaTest, TheHandleIsSlimAndShowsTheVisibleShare)
{
    show(2000);
    EXPECT_EQ(bar->width(), 8);
    const QRect top = handle();
    EXPECT_EQ(top.left(), 2);
    EXPECT_EQ(top.width(), 4);
    EXPECT_EQ(top.top(), 2);
    // The viewport shows a fifth of the sheet, so the handle is a fifth of the bar's length.
    EXPECT_NEAR(top.height(), (bar->height() - 4) / 5, 1);

    bar->setValue(bar->maximum());
    EXPECT_EQ(handle().bottom(), bar->height() - 3);
}

TEST_F(BrandScrollAreaTest, AHandleOfALongSheetKeepsAGraspableLength)
{
    show(200000);
    EXPECT_EQ(handle().height(), 24);
    bar->setValue(bar->maximum());
    EXPECT_EQ(handle().bottom(), bar->height() - 3);
}

TEST_F(BrandScrollAreaTest, OnlyTheHandleIsPainted)
{
    show(2000);
    const QColor ground(0, 0, 255);
    QImage shot(bar->size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(ground);
    bar->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect slider = handle();
    const QColor onHandle = shot.pixelColor(slider.center());
    EXPECT_GT(onHandle.red(), 60) << "a light handle over the page";
    EXPECT_EQ(onHandle.blue(), 255);
    for (const QPoint below : {QPoint(slider.center().x(), slider.bottom() + 20),
                               QPoint(0, slider.center().y()), QPoint(7, slider.center().y())})
        EXPECT_EQ(shot.pixelColor(below), ground) << below.x() << "," << below.y();
}

TEST_F(BrandScrollAreaTest, AClickBelowTheHandleScrollsAPage)
{
    show(2000);
    ASSERT_EQ(bar->value(), 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(4, bar->height() - 10));
    EXPECT_EQ(bar->value(), bar->pageStep());
}

} // namespace
