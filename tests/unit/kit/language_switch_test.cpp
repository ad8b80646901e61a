#include "support/navigator_window.h"
#include "widgets/kit/app_dialog.h"
#include "widgets/kit/language_switch.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// A stand-in for the catalogue: the text of a key in the switch's current language.
static QString switchTestText(const char *key)
{
    static const std::map<QString, std::map<QString, QString>> table = {
        {QStringLiteral("title"),
         {{QStringLiteral("de"), QStringLiteral("Persönliche Daten")},
          {QStringLiteral("en"), QStringLiteral("Personal Data")},
          {QStringLiteral("ar"), QStringLiteral("البيانات الشخصية")}}},
        {QStringLiteral("close"),
         {{QStringLiteral("de"), QStringLiteral("Schließen")},
          {QStringLiteral("en"), QStringLiteral("Close")},
          {QStringLiteral("ar"), QStringLiteral("إغلاق")}}},
    };
    return table.at(QString::fromLatin1(key)).at(LanguageSwitch::instance().currentCode());
}

class SwitchTestPage : public Page
{
public:
    SwitchTestPage()
    {
        auto *layout = new QVBoxLayout(this);
        title = new QLabel(this);
        field = new QLineEdit(this);
        layout->addWidget(title);
        layout->addWidget(field);
        retranslate();
    }
    void retranslate() override
    {
        title->setText(switchTestText("title"));
        directionSeen = layoutDirection();
        ++runs;
    }

    QLabel *title;
    QLineEdit *field;
    Qt::LayoutDirection directionSeen = Qt::LeftToRight;
    int runs = 0;
};

class SwitchTestDialog : public AppDialog
{
public:
    SwitchTestDialog()
    {
        auto *layout = new QVBoxLayout(this);
        button = new QLabel(this);
        layout->addWidget(button);
        retranslate();
    }
    void retranslate() override { button->setText(switchTestText("close")); }

    QLabel *button;
};

class LanguageSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LanguageSwitch::instance().apply(QStringLiteral("de"));
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {400, 600});
        page = new SwitchTestPage();
        navigator->push(page);
        dialog = new SwitchTestDialog();
        navigator->showDialog(dialog);
    }
    void TearDown() override { LanguageSwitch::instance().apply(QStringLiteral("de")); }

    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QPointer<SwitchTestPage> page;
    QPointer<SwitchTestDialog> dialog;
};

TEST_F(LanguageSwitchTest, OpenPageAndDialogChangeLanguageInPlace)
{
    page->field->setText(QStringLiteral("M12345"));
    page->field->setCursorPosition(3);
    QLabel *title = page->title;
    const int runsBefore = page->runs;

    LanguageSwitch::instance().apply(QStringLiteral("en"));

    ASSERT_TRUE(page && dialog);
    EXPECT_EQ(page->title, title); // the same widgets, not rebuilt
    EXPECT_EQ(page->title->text(), QStringLiteral("Personal Data"));
    EXPECT_EQ(dialog->button->text(), QStringLiteral("Close"));
    EXPECT_EQ(page->runs, runsBefore + 1);
    EXPECT_EQ(page->field->text(), QStringLiteral("M12345"));
    EXPECT_EQ(page->field->cursorPosition(), 3);
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{page, dialog}));
}

TEST_F(LanguageSwitchTest, ArabicTurnsOpenWidgetsRightToLeftBeforeTheyRetranslate)
{
    LanguageSwitch::instance().apply(QStringLiteral("AR"));

    EXPECT_EQ(LanguageSwitch::instance().currentCode(), QStringLiteral("ar"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->field->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->directionSeen, Qt::RightToLeft);
    EXPECT_EQ(page->title->text(), QStringLiteral("البيانات الشخصية"));

    LanguageSwitch::instance().apply(QStringLiteral("de"));
    EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(dialog->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(dialog->button->text(), QStringLiteral("Schließen"));
}
