#include "widgets/kit/layout_batch.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace layout_batch_test {

// A column of three labels, shown and laid out; `visible` says which labels show.
struct Column
{
    explicit Column(std::array<bool, 3> visible)
    {
        auto *layout = new QVBoxLayout(&widget);
        for (int i = 0; i < 3; ++i) {
            labels[size_t(i)] = new QLabel(QStringLiteral("Zeile %1").arg(i), &widget);
            labels[size_t(i)]->setWordWrap(true);
            layout->addWidget(labels[size_t(i)]);
            labels[size_t(i)]->setVisible(visible[size_t(i)]);
        }
        layout->addStretch();
        widget.resize(300, 400);
        widget.show();
        QApplication::sendPostedEvents();
    }

    std::array<QRect, 3> geometries() const
    {
        return {labels[0]->geometry(), labels[1]->geometry(), labels[2]->geometry()};
    }

    QWidget widget;
    std::array<QLabel *, 3> labels{};
};

} // namespace layout_batch_test

using namespace layout_batch_test;

// Several visibility and text changes inside a batch end in the layout the same changes give
// without one, once the event loop has run.
TEST(LayoutBatch, ChangesInsideABatchEndInTheSameLayout)
{
    Column batched({true, false, true});
    const std::array<QRect, 3> before = batched.geometries();
    {
        const LayoutBatch batch(&batched.widget);
        batched.labels[0]->hide();
        batched.labels[1]->show();
        batched.labels[2]->setText(
            QStringLiteral("Eine längere Zeile, die umbricht. ").repeated(6));
        // The layout waits for the batch.
        EXPECT_EQ(batched.labels[2]->geometry(), before[2]);
    }
    QApplication::sendPostedEvents();

    Column plain({false, true, true});
    plain.labels[2]->setText(batched.labels[2]->text());
    QApplication::sendPostedEvents();
    EXPECT_EQ(batched.geometries()[1], plain.geometries()[1]);
    EXPECT_EQ(batched.geometries()[2], plain.geometries()[2]);
    EXPECT_FALSE(batched.labels[0]->isVisible());
    EXPECT_GT(batched.labels[2]->height(), before[2].height());
}

// An inner batch leaves the layout to the outer one; the outer one's end lays it out.
TEST(LayoutBatch, NestedBatchesLayOutWhenTheOuterOneEnds)
{
    Column column({true, true, false});
    const std::array<QRect, 3> before = column.geometries();
    {
        const LayoutBatch outer(&column.widget);
        {
            const LayoutBatch inner(&column.widget);
            column.labels[0]->hide();
        }
        QApplication::sendPostedEvents();
        EXPECT_EQ(column.labels[1]->geometry(), before[1]);
        column.labels[2]->show();
    }
    QApplication::sendPostedEvents();

    Column plain({false, true, true});
    EXPECT_EQ(column.geometries()[1], plain.geometries()[1]);
    EXPECT_EQ(column.geometries()[2], plain.geometries()[2]);
    EXPECT_TRUE(column.widget.layout()->isEnabled());
}

// The event loop may run while a batch lives (a nested loop, a processEvents() call): the
// layout request it finds is not lost, and the batch's end still lays the widget out.
TEST(LayoutBatch, AnEventLoopTurnInsideTheBatchLosesNoLayout)
{
    Column column({true, true, true});
    {
        const LayoutBatch batch(&column.widget);
        column.labels[0]->hide();
        QApplication::sendPostedEvents();
        column.labels[1]->hide();
    }
    QApplication::sendPostedEvents();

    Column plain({false, false, true});
    EXPECT_EQ(column.geometries()[2], plain.geometries()[2]);
}

// A batch outliving its widget does nothing at its end.
TEST(LayoutBatch, AWidgetDeletedDuringTheBatchIsLeftAlone)
{
    auto column = std::make_unique<Column>(std::array<bool, 3>{true, true, true});
    const LayoutBatch batch(&column->widget);
    column->labels[0]->hide();
    column.reset();
    QApplication::sendPostedEvents();
}
