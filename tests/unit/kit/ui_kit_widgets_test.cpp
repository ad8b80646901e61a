#include "support/run_task.h"
#include "support/scoped_catalogue.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/language_switch.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/typewriter_label.h"
#include "widgets/kit/width_band.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QThread>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(WidthBands, BandEdges)
{
    const std::pair<int, WidthBand> cases[] = {
        {0, WidthBand::Narrow},   {359, WidthBand::Narrow}, {360, WidthBand::Medium},
        {399, WidthBand::Medium}, {400, WidthBand::Wide},   {1280, WidthBand::Wide},
    };
    for (const auto &[width, band] : cases)
        EXPECT_EQ(WidthBands::of(width), band) << width;
}

TEST(TypewriterLabel, TypesWholeGraphemesAndShowsLaterTextsAtOnce)
{
    Animations::setEnabled(true);
    // Waving hand with a skin tone: two code points, four UTF-16 units, one character.
    const QString text = QStringLiteral("Hi \U0001F44B\U0001F3FD!");
    TypewriterLabel label;
    label.setFullText(text);
    QSignalSpy finished(&label, &TypewriterLabel::finished);
    QStringList steps;
    label.start(10ms);
    // One pass of the event loop at a time, so no typing step goes unseen.
    QElapsedTimer clock;
    clock.start();
    while (!label.isFinished() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        if (steps.isEmpty() || steps.last() != label.shownText())
            steps.append(label.shownText());
        QThread::msleep(1);
    }
    ASSERT_TRUE(label.isFinished());
    steps.removeAll(QString());
    EXPECT_EQ(steps, (QStringList{QStringLiteral("H"), QStringLiteral("Hi"), QStringLiteral("Hi "),
                                  QStringLiteral("Hi \U0001F44B\U0001F3FD"), text}));
    EXPECT_EQ(finished.count(), 1);

    // A language switch after typing shows the new text whole, without typing again.
    label.setFullText(QStringLiteral("Guten Tag!"));
    EXPECT_EQ(label.shownText(), QStringLiteral("Guten Tag!"));
    EXPECT_FALSE(label.isTyping());
}

TEST(ElidedLabel, CutsToTwoLinesAndKeepsTheWholeTextInTheTooltip)
{
    ElidedLabel label;
    label.resize(200, 100);
    label.setText(QStringLiteral("Ein kurzer Text"));
    EXPECT_EQ(label.visibleLines().size(), 1);
    EXPECT_FALSE(label.isElided());
    EXPECT_TRUE(label.toolTip().isEmpty());

    const QString longText = QStringLiteral(
        "Dieser sehr lange Hinweis <b>vom Server</b> passt bei dieser Breite auf keinen Fall in "
        "zwei Zeilen und muss deshalb mit Auslassungspunkten enden.");
    label.setText(longText);
    ASSERT_EQ(label.visibleLines().size(), 2);
    EXPECT_TRUE(label.isElided());
    EXPECT_TRUE(label.visibleLines().last().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.heightForWidth(200), 2 * label.fontMetrics().lineSpacing());
    QTextDocument tooltip;
    tooltip.setHtml(label.toolTip());
    EXPECT_EQ(tooltip.toPlainText(), longText);
}

// Pages give their labels text and font before any size (the label then waits with its lines);
// what the label shows, and its tooltip, follow the width it gets when it is laid out and shown.
TEST(ElidedLabel, TextGivenBeforeTheLabelHasAWidthFollowsTheWidthItGets)
{
    const QString text = QStringLiteral(
        "Ein Hinweis, der bei schmaler Breite nicht in zwei Zeilen passt und deshalb gekürzt "
        "wird, bei voller Breite aber ganz zu lesen ist.");
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new ElidedLabel(text);
    label->setMaxLines(2);
    label->setFont(QFont(label->font().family(), 12));
    layout->addWidget(label);
    layout->addStretch();
    window.resize(160, 300);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(label->visibleLines().size(), 2);
    EXPECT_TRUE(label->isElided());
    QTextDocument tooltip;
    tooltip.setHtml(label->toolTip());
    EXPECT_EQ(tooltip.toPlainText(), text);

    window.resize(3000, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(label->visibleLines(), QStringList{text});
    EXPECT_FALSE(label->isElided());
    EXPECT_TRUE(label->toolTip().isEmpty());
}

// The label keeps the lines of the width it was last asked about; whatever changes them at the
// same width lays the text out again.
TEST(ElidedLabel, TextFontAndLineCountChangesAtTheSameWidthAreLaidOutAgain)
{
    ElidedLabel label(QStringLiteral("Ein Hinweis, der in zwei Zeilen gerade so passt."));
    label.resize(180, 100);
    const int width = label.contentsRect().width();
    ASSERT_EQ(label.visibleLines().size(), 2);
    const int twoLines = label.heightForWidth(180);

    label.setFont(QFont(label.font().family(), label.font().pointSize() * 3));
    EXPECT_TRUE(label.isElided());
    EXPECT_GT(label.heightForWidth(180), twoLines);

    label.setMaxLines(1);
    EXPECT_EQ(label.visibleLines().size(), 1);
    EXPECT_EQ(label.heightForWidth(180), label.fontMetrics().lineSpacing());

    label.setText(QStringLiteral("Kurz"));
    EXPECT_EQ(label.visibleLines(), QStringList{QStringLiteral("Kurz")});
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.contentsRect().width(), width);
}

TEST(PlainText, OutsideTextIsNeverReadAsMarkup)
{
    const QString outside = QStringLiteral("<b>Max</b> & <img src=x>\nzweite Zeile");
    QLabel *label = PlainText::label(outside);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), outside);

    // Tooltips are always read as rich text by Qt when they look like it; escaped, they show
    // the text literally, line break included.
    PlainText::setToolTip(label, outside);
    QTextDocument shown;
    shown.setHtml(label->toolTip());
    EXPECT_EQ(shown.toPlainText(), outside);
    delete label;
}

TEST(LoadStateView, ThePlainLoadFailureFollowsTheLanguageAnOwnMessageStaysAsGiven)
{
    ScopedCatalogue catalogue;
    const QString germanFailure = catalogue.texts()->errorLoading();
    QWidget window;
    auto *plain = new LoadStateView(nullptr, &window);
    auto *own = new LoadStateView(nullptr, &window);
    plain->showLoadFailed();
    own->showError(QStringLiteral("Mitglied gesperrt"));
    EXPECT_EQ(plain->state(), LoadStateView::State::Error);
    EXPECT_EQ(plain->errorMessage(), germanFailure);
    EXPECT_EQ(plain->retryButton()->text(), catalogue.texts()->retry());

    LocalizationScope::instance().install(u"en");
    LanguageSwitch::instance().apply(QStringLiteral("en"));
    const AppLocalizations *english = AppLocalizations::of(plain);
    ASSERT_NE(english->errorLoading(), germanFailure);
    EXPECT_EQ(plain->errorMessage(), english->errorLoading());
    EXPECT_EQ(plain->retryButton()->text(), english->retry());
    EXPECT_EQ(plain->retryButton()->accessibleName(), english->retry());
    EXPECT_EQ(own->errorMessage(), QStringLiteral("Mitglied gesperrt"));
    EXPECT_EQ(own->retryButton()->text(), english->retry());

    // A later owner's message is not turned back into the plain failure by the next switch.
    plain->showError(QStringLiteral("Zeitüberschreitung"));
    LocalizationScope::instance().install(u"de");
    LanguageSwitch::instance().apply(QStringLiteral("de"));
    EXPECT_EQ(plain->errorMessage(), QStringLiteral("Zeitüberschreitung"));
}
