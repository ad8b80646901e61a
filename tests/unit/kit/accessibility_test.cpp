// What a screen reader hears: every dialog and every control has a name of its own, and
// descriptions come as text, never as the markup of a tooltip.
#include "support/manual_timers.h"
#include "support/scoped_catalogue.h"

#include "l10n/app_localizations.h"
#include "widgets/assistant/tovik_emergency_sheet.h"
#include "widgets/dashboard/email_change_dialog.h"
#include "widgets/dashboard/personal_data_dialog.h"
#include "widgets/kit/accessible_control.h"
#include "widgets/kit/chip.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/onboarding/diagnostic_consent_dialog.h"
#include "widgets/signin/approval_waiting_dialog.h"
#include "widgets/tickets/ticket_filter_chip.h"
#include "widgets/verification/verification_choice_box.h"
#include "widgets/verification/verification_stufe5_form.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString accessibleText(QWidget *widget, QAccessible::Text kind)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QString();
}

TEST(Accessibility, TooltipsReachScreenReadersAsText)
{
    QToolButton button;
    PlainText::setToolTip(&button, QStringLiteral("Suche <alle> & \"neue\" Updates"));
    EXPECT_TRUE(button.toolTip().contains(QStringLiteral("&lt;alle&gt;")));
    EXPECT_EQ(accessibleText(&button, QAccessible::Description),
              QStringLiteral("Suche <alle> & \"neue\" Updates"));
}

TEST(Accessibility, DialogsAndTheCountdownAreNamedForWhatTheyAre)
{
    ScopedCatalogue catalogue;
    ManualTimers timers;
    const AppLocalizations *texts = catalogue.texts();

    DiagnosticConsentDialog consent;
    EXPECT_EQ(accessibleText(&consent, QAccessible::Name), texts->tovikDiagnosticGreeting());

    TovikEmergencySheet sheet(QStringLiteral("+49 30 23125 640"));
    EXPECT_EQ(accessibleText(&sheet, QAccessible::Name), texts->tovikWelcomeEmergency());

    ApprovalWaitingDialog approval(QStringLiteral("req-1"), QStringLiteral("Anna"),
                                   QStringLiteral("+493023125640"), {});
    EXPECT_EQ(accessibleText(&approval, QAccessible::Name), texts->approvalDialogName());
    const QList<QProgressBar *> bars = approval.findChildren<QProgressBar *>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(accessibleText(bars.first(), QAccessible::Name), texts->approvalTimeLeft());
    QLabel *time = nullptr;
    for (QLabel *label : approval.findChildren<QLabel *>()) {
        if (label->text() == QLatin1String("05:00"))
            time = label;
    }
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(accessibleText(time, QAccessible::Name), texts->approvalTimeLeft());

    // Each names something else.
    const QStringList names = {accessibleText(&consent, QAccessible::Name),
                               accessibleText(&sheet, QAccessible::Name),
                               accessibleText(&approval, QAccessible::Name)};
    for (const QString &name : names)
        EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 3);
}

} // namespace

namespace {

QAccessibleActionInterface *accessibleActions(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->actionInterface() : nullptr;
}

} // namespace

// Choice cards, filter chips, tabs and clickable panels: what a screen reader hears, and that its
// action chooses exactly as a click does (one click, the page's choice), whichever action name
// the reader uses.
TEST(Accessibility, ChoicesAreHeardForWhatTheyAreAndTheirActionClicksThem)
{
    struct Case
    {
        const char *what;
        std::function<QWidget *(QWidget *host)> make;
        QAccessible::Role role;
        // The page's part: what a click does to the control's group.
        std::function<void(QWidget *control, int *clicks)> watch;
    };
    const auto clickCounter = [](QWidget *control, int *clicks) {
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            QObject::connect(button, &QAbstractButton::clicked, [clicks] { ++*clicks; });
        else if (auto *panel = qobject_cast<RoundedPanel *>(control))
            QObject::connect(panel, &RoundedPanel::clicked, [clicks] { ++*clicks; });
    };
    const Case cases[] = {
        {"wizard choice card",
         [](QWidget *host) {
             auto *card = new WizardChoiceCard(host);
             card->setTitle(QStringLiteral("Männlich"));
             return card;
         },
         QAccessible::RadioButton,
         [](QWidget *control, int *clicks) {
             // The page marks the card that was clicked.
             auto *card = static_cast<WizardChoiceCard *>(control);
             QObject::connect(card, &QAbstractButton::clicked, [card, clicks] {
                 ++*clicks;
                 card->setSelected(true);
             });
         }},
        {"ticket filter chip",
         [](QWidget *host) {
             auto *group = new QButtonGroup(host);
             auto *all = new TicketFilterChip(QStringLiteral("all"), QStringLiteral("Alle"),
                                              QStringLiteral("inbox"), Qt::blue, host);
             auto *open = new TicketFilterChip(QStringLiteral("open"), QStringLiteral("Offen"),
                                               QStringLiteral("mail"), Qt::blue, host);
             group->addButton(all);
             group->addButton(open);
             all->setChecked(true);
             return open;
         },
         QAccessible::RadioButton, clickCounter},
        {"appointment filter chip",
         [](QWidget *host) {
             auto *chip = new Chip(QStringLiteral("Anstehend"), host);
             chip->setCheckable(true);
             AccessibleControl::mark(chip, AccessibleControl::Kind::RadioButton);
             auto *group = new QButtonGroup(host);
             group->addButton(chip);
             group->addButton(new Chip(QStringLiteral("Alle"), host));
             return chip;
         },
         QAccessible::RadioButton, clickCounter},
        {"tab of a tab row",
         [](QWidget *host) {
             auto *tab = new QToolButton(host);
             tab->setCheckable(true);
             tab->setAccessibleName(QStringLiteral("Dokumente"));
             AccessibleControl::mark(tab, AccessibleControl::Kind::PageTab);
             auto *group = new QButtonGroup(host);
             group->addButton(tab);
             return tab;
         },
         QAccessible::PageTab, clickCounter},
        {"verification choice box",
         [](QWidget *host) {
             auto *box = new VerificationChoiceBox(QStringLiteral("ueberweisung"),
                                                   QStringLiteral("account_balance"), host);
             box->setTitle(QStringLiteral("Überweisung"));
             return box;
         },
         QAccessible::RadioButton,
         [](QWidget *control, int *clicks) {
             auto *box = static_cast<VerificationChoiceBox *>(control);
             QObject::connect(box, &VerificationChoiceBox::chosen, [box, clicks] {
                 ++*clicks;
                 box->setSelected(true);
             });
         }},
        {"clickable panel",
         [](QWidget *host) {
             auto *panel = new RoundedPanel(host);
             panel->setClickable(true);
             panel->setAccessibleName(QStringLiteral("Datei hinzufügen"));
             return panel;
         },
         QAccessible::Button, clickCounter},
    };
    for (const Case &c : cases) {
        for (const QString &action : {QAccessibleActionInterface::pressAction(),
                                      QAccessibleActionInterface::toggleAction()}) {
            SCOPED_TRACE(std::string(c.what) + " " + action.toStdString());
            QWidget host;
            QWidget *control = c.make(&host);
            int clicks = 0;
            c.watch(control, &clicks);
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), c.role);
            EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
            QAccessibleActionInterface *actions = accessibleActions(control);
            ASSERT_NE(actions, nullptr);
            ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
            if (c.role == QAccessible::Button
                && action == QAccessibleActionInterface::toggleAction()) {
                EXPECT_FALSE(actions->actionNames().contains(action));
                continue;
            }
            actions->doAction(action);
            EXPECT_EQ(clicks, 1);
            const bool chosen =
                c.role == QAccessible::PageTab ? face->state().selected : face->state().checked;
            EXPECT_TRUE(chosen || c.role == QAccessible::Button);
            // Choosing the chosen one again leaves it chosen.
            actions->doAction(action);
            EXPECT_EQ(clicks, 2);
            EXPECT_EQ(c.role == QAccessible::RadioButton, bool(face->state().checked));
        }
    }
}

TEST(Accessibility, TheApplicationIsAnnouncedByTheAppTitle)
{
    const QString fileName = QCoreApplication::applicationName();
    QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->role(), QAccessible::Application);
    EXPECT_EQ(app->text(QAccessible::Name), QStringLiteral("KALVORO e.V - Mitgliederportal"));
    // Desktop notices keep naming the program.
    EXPECT_EQ(QCoreApplication::applicationName(), fileName);
}

namespace {

// The buttons of a widget tree that a screen reader finds without a name.
QStringList unnamedButtons(QWidget *root)
{
    QStringList unnamed;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        if (!face || face->state().invisible)
            continue;
        const QAccessible::Role role = face->role();
        const bool button = role == QAccessible::Button || role == QAccessible::CheckBox
                            || role == QAccessible::RadioButton || role == QAccessible::PageTab;
        if (button && face->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                           + widget->parentWidget()->metaObject()->className());
    }
    return unnamed;
}

} // namespace

// The small buttons inside text fields (show the password, pick a date, a field's own icon)
// are named for screen readers like every other button.
TEST(Accessibility, ButtonsInsideFieldsHaveNames)
{
    ScopedCatalogue catalogue;
    const struct
    {
        const char *what;
        std::function<QWidget *()> make;
    } cases[] = {
        {"e-mail change", [] { return new EmailChangeDialog(QStringLiteral("a@example.org")); }},
        {"date field",
         [] {
             auto *host = new QWidget();
             auto *form = new VerificationStufe5Form(host);
             form->setEditable(true);
             form->setOption(QStringLiteral("anderes_datum"));
             form->retranslate();
             return host;
         }},
        {"wizard text field",
         [] {
             auto *field = new WizardTextField();
             field->setLabel(QStringLiteral("Vorname"));
             field->setIconName(QStringLiteral("person"));
             return field;
         }},
        {"personal data",
         [] { return new PersonalDataDialog(QStringLiteral("Erika"), QStringLiteral("M12345")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> root(c.make());
        root->show();
        EXPECT_EQ(unnamedButtons(root.get()), QStringList());
    }
}
