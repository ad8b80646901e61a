// Arabic pages: labels and hints stand on one side, runs without Arabic letters keep their own
// order, back arrows point back, and italic text never turns into empty boxes.
#include "support/scoped_catalogue.h"

#include "widgets/chat/anonymous_chat_bubble.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include "services/chat/chat_message.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The columns of the label's ink: its first and last column that differs from the background.
std::pair<int, int> readingInkColumns(QLabel *label)
{
    const QImage shot = label->grab().toImage();
    const QRgb ground = shot.pixel(0, 0);
    int first = shot.width();
    int last = -1;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != ground) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

QLabel *readingLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    parent->layout()->addWidget(label);
    return label;
}

class ReadingDirectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Theme::apply();
        page.setLayoutDirection(Qt::RightToLeft);
        new QVBoxLayout(&page);
        page.resize(400, 300);
    }

    QWidget page;
};

TEST_F(ReadingDirectionTest, LabelsAndHintsStandOnThePagesSideWhateverTheirFirstLetter)
{
    QLabel *label = readingLabel(&page, QStringLiteral("Vornamen (الأسماء الأولى)"));
    QLabel *hint = readingLabel(&page, QStringLiteral("اسم عائلتك الحالي."));
    page.show();
    const int labelEnd = readingInkColumns(label).second;
    const int hintEnd = readingInkColumns(hint).second;
    EXPECT_NEAR(labelEnd, hintEnd, 3);
    EXPECT_GT(labelEnd, label->width() - 12) << "on the right, where Arabic lines start";
}

TEST_F(ReadingDirectionTest, RunsWithoutArabicLettersKeepTheirOrder)
{
    // Right-aligned as the page reads, "1.5 MB" ends with the unit and "5.3. 09:05" with the
    // time, as in the original.
    QLabel *size = readingLabel(&page, QStringLiteral("1.5 MB"));
    QLabel *unit = readingLabel(&page, QStringLiteral("MB"));
    QLabel *stamp = readingLabel(&page, QStringLiteral("5.3. 09:05"));
    QLabel *time = readingLabel(&page, QStringLiteral("09:05"));
    page.show();
    EXPECT_NEAR(readingInkColumns(size).second, readingInkColumns(unit).second, 1);
    EXPECT_LT(readingInkColumns(size).first, readingInkColumns(unit).first - 10);
    EXPECT_NEAR(readingInkColumns(stamp).second, readingInkColumns(time).second, 1);
    EXPECT_LT(readingInkColumns(stamp).first, readingInkColumns(time).first - 10);
}

TEST_F(ReadingDirectionTest, ItalicTextWithoutAnItalicFaceForItsLettersStaysUpright)
{
    QLabel *german = readingLabel(&page, QString());
    QLabel *arabic = readingLabel(&page, QString());
    Theme::setItalicText(german, QStringLiteral("Nur für den Vorstand sichtbar"));
    Theme::setItalicText(arabic, QStringLiteral("يظهر فقط لمجلس الإدارة"));
    EXPECT_TRUE(german->font().italic());
    EXPECT_FALSE(arabic->font().italic());
    EXPECT_EQ(arabic->text(), QStringLiteral("يظهر فقط لمجلس الإدارة"));
    // The same label takes italics again for a text its italic face can draw.
    Theme::setItalicText(arabic, QStringLiteral("— Tovik"));
    EXPECT_TRUE(arabic->font().italic());
}

TEST_F(ReadingDirectionTest, ABackArrowPointsToWhereTheReadingStarts)
{
    QToolButton *back = MaterialIcons::backButton(Qt::white, &page);
    const auto shown = [back] { return back->icon().pixmap(24, 24).toImage(); };
    EXPECT_EQ(
        shown(),
        MaterialIcons::pixmap(QStringLiteral("arrow_back"), Qt::white, 24, 1.0, true).toImage());
    page.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(
        shown(),
        MaterialIcons::pixmap(QStringLiteral("arrow_back"), Qt::white, 24, 1.0, false).toImage());
}

TEST_F(ReadingDirectionTest, AnonymousChatBubblesAreAsWideAsTheirTextUpToTheirShare)
{
    ChatMessage message;
    message.id = 1;
    message.message = QStringLiteral("Wie lange dauert die Prüfung meines Antrags?");
    AnonymousChatBubble bubble(message);
    bubble.setMaximumBubbleWidth(720);
    bubble.resize(1000, 400);
    bubble.show();
    QLabel *text = nullptr;
    for (QLabel *label : bubble.findChildren<QLabel *>()) {
        if (label->text() == message.message)
            text = label;
    }
    ASSERT_NE(text, nullptr);
    const QFontMetrics metrics(text->font());
    EXPECT_GE(text->width(), metrics.horizontalAdvance(message.message));
    EXPECT_LE(text->width(), 720);
    EXPECT_LT(text->heightForWidth(text->width()), 2 * metrics.lineSpacing() + 20) << "one line";

    // A long text takes the whole share and wraps.
    message.message = QStringLiteral("Wort ").repeated(60).trimmed();
    AnonymousChatBubble longer(message);
    longer.setMaximumBubbleWidth(300);
    int widths = 0;
    for (QLabel *label : longer.findChildren<QLabel *>()) {
        if (label->text() == message.message) {
            EXPECT_LE(label->width(), 300);
            EXPECT_GT(label->width(), 250);
            ++widths;
        }
    }
    EXPECT_EQ(widths, 1);
}

} // namespace
