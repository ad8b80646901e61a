#include "flag_drawing.h"
#include "services/core/app_language.h"
#include "widgets/kit/theme.h"
#include "widgets/onboarding/language_card.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QResource>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

// Every card draws one of a few shared backgrounds: its mark picks the look, its size where the
// outline runs.
TEST(LanguageCardLook, TheMarkAndTheSizePickTheMatchingBackground)
{
    LanguageCard card(*AppLanguage::find(QStringLiteral("de")));
    card.resize(110, 130);
    const QImage plain = card.grab().toImage();
    card.setCurrent(true);
    const QImage current = card.grab().toImage();
    EXPECT_NE(current, plain);
    // The top edge's outline: white at full strength for the marked card, faint otherwise.
    EXPECT_GT(qAlpha(current.pixel(55, 1)) + qRed(current.pixel(55, 1)),
              qAlpha(plain.pixel(55, 1)) + qRed(plain.pixel(55, 1)));
    card.setCurrent(false);
    EXPECT_EQ(card.grab().toImage(), plain);

    card.resize(90, 106);
    const QImage smaller = card.grab().toImage();
    EXPECT_EQ(smaller.size(), QSize(90, 106));
    // The bottom edge's outline lies at the new height, not at the old one.
    EXPECT_NE(smaller.pixel(45, 105), smaller.pixel(45, 90));
}

// The background is kept as its corners and stretched over the card: every card, of any size
// and look, shows the same pixels as its rounded shape drawn whole. Compared along the edges,
// outside the flag, name and code.
TEST(LanguageCardLook, TheStretchedBackgroundIsTheShapeDrawnWhole)
{
    LanguageCard card(*AppLanguage::find(QStringLiteral("de")));
    const struct
    {
        QSize size;
        bool current;
    } cases[] = {{{110, 130}, false}, {{110, 130}, true}, {{90, 106}, false}, {{237, 141}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size.width() << "x" << c.size.height() << (c.current ? " current" : ""));
        card.resize(c.size);
        card.setCurrent(c.current);
        const QImage shown =
            card.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // What lies behind the card shows in its corner, outside the rounded shape.
        QImage whole(c.size, QImage::Format_ARGB32_Premultiplied);
        whole.fill(shown.pixel(0, 0));
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing);
            const qreal border = c.current ? 2.0 : 1.0;
            QPainterPath shape;
            shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(c.size))
                                     .adjusted(border / 2, border / 2, -border / 2, -border / 2),
                                 14, 14);
            painter.fillPath(shape, QColor::fromRgba(c.current ? Theme::onBrandPanelStrong
                                                               : Theme::onBrandPanel));
            QColor outline(Qt::white);
            outline.setAlphaF(c.current ? 1.0 : 0.25);
            painter.setPen(QPen(outline, border));
            painter.drawPath(shape);
        }
        // The card blends a drawn image where the reference draws straight onto the background:
        // the two roundings may differ by one step.
        const auto nearlyEqual = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1
                   && std::abs(qBlue(a) - qBlue(b)) <= 1 && std::abs(qAlpha(a) - qAlpha(b)) <= 1;
        };
        int differing = 0;
        for (int y = 0; y < c.size.height(); ++y) {
            for (int x = 0; x < c.size.width(); ++x) {
                const bool edge =
                    x < 6 || x >= c.size.width() - 6 || y < 8 || y >= c.size.height() - 8;
                if (edge && !nearlyEqual(shown.pixel(x, y), whole.pixel(x, y)))
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// The flags read at the usual pixel ratios were drawn once ahead (tools/flag_images): each is
// exactly what its SVG file draws now, so a changed flag without new images fails here.
TEST(LanguageCardFlags, TheImagesDrawnAheadAreWhatTheSvgFilesDraw)
{
    for (const AppLanguage &language : AppLanguage::all()) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QString code = language.code() + QStringLiteral(" at ") + QString::number(ratio);
            const QString prepared = LanguageCard::preparedFlagPath(language.flagAsset(), ratio);
            ASSERT_TRUE(QFile::exists(prepared)) << code.toStdString();
            const QImage read =
                LanguageCard::flagImage(language.flagAsset(), LanguageCard::flagSize, ratio);
            const QImage drawn =
                FlagDrawing::draw(language.flagAsset(), LanguageCard::flagSize, ratio);
            EXPECT_EQ(read.format(), drawn.format()) << code.toStdString();
            EXPECT_EQ(read.devicePixelRatio(), ratio) << code.toStdString();
            EXPECT_EQ(read, drawn) << code.toStdString();
        }
        // At the usual ratio the card draws the pixels where the library keeps them: the first
        // page's flags are not copied to the heap.
        const QImage atOne =
            LanguageCard::flagImage(language.flagAsset(), LanguageCard::flagSize, 1.0);
        EXPECT_EQ(atOne.constBits(),
                  QResource(LanguageCard::preparedFlagPath(language.flagAsset(), 1.0)).data())
            << language.code().toStdString();
    }
    // Other ratios and sizes are drawn from the SVG file when asked for.
    const QString german = AppLanguage::find(QStringLiteral("de"))->flagAsset();
    EXPECT_TRUE(LanguageCard::preparedFlagPath(german, 1.5).isEmpty());
    const QImage atOneAndAHalf = LanguageCard::flagImage(german, LanguageCard::flagSize, 1.5);
    EXPECT_EQ(atOneAndAHalf, LanguageCard::drawFlag(german, LanguageCard::flagSize, 1.5));
    // Drawn through the image plug-in, the flag is the one the vectors draw (stripes that fall
    // on whole pixels: no edge to smooth differently).
    const QImage vectors = FlagDrawing::draw(german, LanguageCard::flagSize, 1.5);
    ASSERT_EQ(atOneAndAHalf.size(), vectors.size());
    for (int y = 2; y < vectors.height() - 2; y += 3)
        EXPECT_EQ(atOneAndAHalf.pixel(vectors.width() / 2, y),
                  vectors.pixel(vectors.width() / 2, y))
            << y;
    EXPECT_EQ(LanguageCard::flagImage(german, QSize(24, 18), 1.0),
              LanguageCard::drawFlag(german, QSize(24, 18), 1.0));
}

// The card draws its flag, name and code itself: a screen reader meets one button named after
// the language in itself, its code as the description, with nothing inside it.
TEST(LanguageCardReader, EachCardIsOneButtonNamedInItsLanguageWithItsCodeAsDescription)
{
    for (const char *code : {"de", "ar", "el", "uk"}) {
        const AppLanguage &language = *AppLanguage::find(QString::fromLatin1(code));
        LanguageCard card(language);
        card.resize(110, 129);
        EXPECT_TRUE(card.findChildren<QWidget *>().isEmpty()) << code;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&card);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Button) << code;
        EXPECT_EQ(face->text(QAccessible::Name), language.nativeName()) << code;
        EXPECT_EQ(face->text(QAccessible::Description), language.code().toUpper()) << code;
        EXPECT_EQ(face->childCount(), 0) << code;
    }
}

// Selecting works on the one widget: a click anywhere on it, Space on the focused card; the
// arrows move to the neighbouring card in the reading direction.
TEST(LanguageCardKeys, AClickOrSpaceSelectsAndTheArrowsMoveToTheNeighbour)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(300, 200);
        auto *german = new LanguageCard(*AppLanguage::find(QStringLiteral("de")), &window);
        auto *french = new LanguageCard(*AppLanguage::find(QStringLiteral("fr")), &window);
        german->setGeometry(0, 0, 110, 129);
        french->setGeometry(120, 0, 110, 129);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QSignalSpy clicked(german, &QAbstractButton::clicked);

        // On the flag, the name and the code alike: no part of the card takes the click.
        for (const QPoint at : {QPoint(55, 40), QPoint(55, 80), QPoint(55, 105), QPoint(5, 5)})
            QTest::mouseClick(german, Qt::LeftButton, {}, at);
        EXPECT_EQ(clicked.count(), 4);

        german->setFocus();
        QTest::keyClick(german, Qt::Key_Space);
        EXPECT_EQ(clicked.count(), 5);

        QTest::keyClick(german, direction == Qt::LeftToRight ? Qt::Key_Right : Qt::Key_Left);
        EXPECT_EQ(QApplication::focusWidget(), french);
        QTest::keyClick(french, direction == Qt::LeftToRight ? Qt::Key_Left : Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), german);
    }
}

// A name cut to fit shows in full as the card's tooltip once the card is drawn; a name that
// fits has none.
TEST(LanguageCardLook, ACutNameIsTheTooltipOfTheDrawnCard)
{
    LanguageCard card(*AppLanguage::find(QStringLiteral("sl")));
    card.resize(110, 129);
    card.grab();
    EXPECT_FALSE(card.nameLabel()->isElided());
    EXPECT_TRUE(card.toolTip().isEmpty());

    const QString longName = QStringLiteral("Slovenščina Slovenščina Slovenščina Slovenščina");
    card.nameLabel()->setText(longName);
    card.grab();
    EXPECT_TRUE(card.nameLabel()->isElided());
    EXPECT_EQ(card.nameLabel()->visibleLines().size(), 2);
    EXPECT_TRUE(card.toolTip().contains(QStringLiteral("Slovenščina Slovenščina")));

    card.nameLabel()->setText(QStringLiteral("Slovenščina"));
    card.grab();
    EXPECT_TRUE(card.toolTip().isEmpty());
}
