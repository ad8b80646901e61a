#include "support/scoped_catalogue.h"

#include "l10n/app_localizations.h"
#include "widgets/signin/login_tab.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class LoginTabTest : public ::testing::Test
{
protected:
    void make(const QString &number = QString())
    {
        tab = std::make_unique<LoginTab>(number);
        tab->resize(400, 300);
        tab->show();
        QApplication::setActiveWindow(tab.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
        requested = std::make_unique<QSignalSpy>(tab.get(), &LoginTab::loginRequested);
        counts = std::make_unique<QSignalSpy>(tab.get(), &LoginTab::digitCountChanged);
    }

    QLineEdit *letter() const { return tab->letterField(); }
    QLineEdit *digits() const { return tab->digitsField(); }
    int lastCount() const { return counts->isEmpty() ? -1 : counts->last().at(0).toInt(); }

    ScopedCatalogue catalogue;
    std::unique_ptr<LoginTab> tab;
    std::unique_ptr<QSignalSpy> requested;
    std::unique_ptr<QSignalSpy> counts;
};

TEST_F(LoginTabTest, TheLetterIsOneUpperCaseLatinLetterAndHandsOnToTheDigits)
{
    make();
    letter()->setFocus();
    letter()->selectAll();
    QTest::keyClicks(letter(), QStringLiteral("m"));
    EXPECT_EQ(letter()->text(), QStringLiteral("M"));
    EXPECT_TRUE(digits()->hasFocus());

    // A digit or a letter outside A-Z is refused.
    letter()->clear();
    for (const QString &refused : {QStringLiteral("7"), QStringLiteral("ß"), QStringLiteral("é")}) {
        letter()->insert(refused);
        EXPECT_EQ(letter()->text(), QString()) << refused.toStdString();
    }
    letter()->insert(QStringLiteral("7q"));
    EXPECT_EQ(letter()->text(), QStringLiteral("Q"));
}

TEST_F(LoginTabTest, TheDigitFieldKeepsAtMostFiveDigitsAndReportsTheirCount)
{
    make();
    digits()->setFocus();
    digits()->insert(QStringLiteral("12-345 678"));
    EXPECT_EQ(digits()->text(), QStringLiteral("12345"));
    EXPECT_EQ(lastCount(), 5);
    EXPECT_FALSE(digits()->hasFocus());

    digits()->setFocus();
    QTest::keyClick(digits(), Qt::Key_End);
    QTest::keyClick(digits(), Qt::Key_Backspace);
    EXPECT_EQ(lastCount(), 4);
    QTest::keyClicks(digits(), QStringLiteral("a"));
    EXPECT_EQ(digits()->text(), QStringLiteral("1234"));
    QTest::keyClicks(digits(), QStringLiteral("9"));
    EXPECT_EQ(lastCount(), 5);
    EXPECT_FALSE(digits()->hasFocus());
}

TEST_F(LoginTabTest, TheFieldsStartFromThePagesNumberOnlyWhenItHasTheRightShape)
{
    struct Case
    {
        QString number;
        QString letter;
        QString digits;
    };
    const Case cases[] = {
        {QStringLiteral("k42"), QStringLiteral("K"), QStringLiteral("42")},
        {QStringLiteral("M12345"), QStringLiteral("M"), QStringLiteral("12345")},
        {QStringLiteral("MM123"), QStringLiteral("M"), QString()},
        {QStringLiteral("M123456"), QStringLiteral("M"), QString()},
        {QString(), QStringLiteral("M"), QString()},
    };
    for (const Case &c : cases) {
        LoginTab made(c.number);
        EXPECT_EQ(made.letterField()->text(), c.letter) << c.number.toStdString();
        EXPECT_EQ(made.digitsField()->text(), c.digits) << c.number.toStdString();
    }
}

TEST_F(LoginTabTest, OnlyACompleteNumberIsHandedOnOnce)
{
    make();
    const QString hint = catalogue.texts()->memberNumberHint();

    digits()->insert(QStringLiteral("1234"));
    tab->loginButton()->click();
    EXPECT_EQ(requested->count(), 0);
    EXPECT_EQ(tab->digitsError(), hint);
    EXPECT_TRUE(tab->letterError().isEmpty());

    letter()->clear();
    tab->submit();
    EXPECT_EQ(requested->count(), 0);
    EXPECT_EQ(tab->letterError(), QStringLiteral("!"));

    letter()->insert(QStringLiteral("q"));
    digits()->clear();
    digits()->insert(QStringLiteral("00042"));
    tab->loginButton()->click();
    ASSERT_EQ(requested->count(), 1);
    EXPECT_EQ(requested->first().at(0).toString(), QStringLiteral("Q00042"));
    EXPECT_TRUE(tab->digitsError().isEmpty());
    EXPECT_TRUE(tab->letterError().isEmpty());
}

TEST_F(LoginTabTest, NothingIsSentWhileASignInRuns)
{
    make(QStringLiteral("M12345"));
    tab->setLoading(true);
    EXPECT_FALSE(tab->loginButton()->isEnabled());
    EXPECT_TRUE(tab->loginButton()->text().isEmpty());
    tab->submit();
    EXPECT_EQ(requested->count(), 0);

    tab->setLoading(false);
    EXPECT_EQ(tab->loginButton()->text(), catalogue.texts()->login());
    tab->submit();
    EXPECT_EQ(requested->count(), 1);
}

TEST_F(LoginTabTest, ThePagesErrorShowsAboveTheFields)
{
    make();
    EXPECT_TRUE(tab->shownErrorMessage().isEmpty());
    tab->setErrorMessage(QStringLiteral("<b>Anmeldung fehlgeschlagen</b>"));
    EXPECT_EQ(tab->shownErrorMessage(), QStringLiteral("<b>Anmeldung fehlgeschlagen</b>"));
    tab->setErrorMessage(std::nullopt);
    EXPECT_TRUE(tab->shownErrorMessage().isEmpty());
}

TEST_F(LoginTabTest, EachMarkGoesWhenItsCauseIsGoneAndTheCheckRunsOnDemand)
{
    make();
    QSignalSpy rejected(tab.get(), &LoginTab::inputRejected);
    const QString hint = catalogue.texts()->memberNumberHint();
    letter()->clear();
    digits()->insert(QStringLiteral("1234"));
    tab->submit();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(tab->letterError(), QStringLiteral("!"));
    EXPECT_EQ(tab->digitsError(), hint);

    letter()->setText(QStringLiteral("K"));
    EXPECT_TRUE(tab->letterError().isEmpty()) << "the letter is there now";
    EXPECT_EQ(tab->digitsError(), hint);
    digits()->insert(QStringLiteral("5"));
    EXPECT_TRUE(tab->digitsError().isEmpty()) << "five digits now";

    // Nothing is checked while typing: a digit removed shows no hint until the next press.
    digits()->backspace();
    EXPECT_TRUE(tab->digitsError().isEmpty());
    tab->submit();
    EXPECT_EQ(tab->digitsError(), hint);
    EXPECT_EQ(requested->count(), 0);
}

TEST_F(LoginTabTest, RetypingTheNumberReplacesItsDigits)
{
    // An earlier number in the fields; the member types a new one from the letter on.
    make(QStringLiteral("M55555"));
    letter()->setFocus();
    letter()->selectAll();
    QTest::keyClicks(letter(), QStringLiteral("c"));
    ASSERT_TRUE(digits()->hasFocus());
    QTest::keyClicks(digits(), QStringLiteral("33333"));
    EXPECT_EQ(digits()->text(), QStringLiteral("33333"));
    tab->submit();
    ASSERT_EQ(requested->count(), 1);
    EXPECT_EQ(requested->first().at(0).toString(), QStringLiteral("C33333"));
}

TEST_F(LoginTabTest, TheTwoFieldsHaveNamesOfTheirOwn)
{
    make();
    EXPECT_EQ(letter()->accessibleName(), catalogue.texts()->memberNumberLetter());
    EXPECT_EQ(digits()->accessibleName(), catalogue.texts()->memberNumber());
    EXPECT_NE(letter()->accessibleName(), digits()->accessibleName());
}
