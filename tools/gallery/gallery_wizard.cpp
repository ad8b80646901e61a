// The membership wizard's frame and the driver's own pages: the step shell plain, busy,
// without "Weiter" and with the member number, the loading page and both error pages, and the
// shared date picker.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "l10n/app_localizations.h"
#include "screens/wizard/wizard_error_page.h"
#include "screens/wizard/wizard_loading_page.h"
#include "screens/wizard/wizard_stage_page.h"
#include "services/wizard/wizard_service_api.h"
#include "utils/swappable.h"
#include "widgets/kit/date_picker_dialog.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QVBoxLayout>

namespace {

// Stage 4's payment cards, one of them locked: the frame around the content a stage gives it.
class GalleryWizardStage : public WizardStagePage
{
public:
    // Starts with empty answers and callbacks that do nothing, so the page stands alone without a
    // driver. The flag is only stored here; canSubmit() hands it on.
    GalleryWizardStage(bool withNext)
        : WizardStagePage(WizardStep::stufe4, WizardData(), {}, [] {})
        , m_withNext(withNext)
    {
        auto *content = new QWidget();
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        for (int i = 0; i < 3; ++i) {
            auto *card = new WizardChoiceCard();
            column->addWidget(card);
            // The layout makes the content widget the card's parent, so this list only points at
            // the cards and must not delete them.
            m_cards.append(card);
        }
        m_cards.at(0)->setIconName(QStringLiteral("sync_alt"));
        m_cards.at(1)->setIconName(QStringLiteral("account_balance"));
        m_cards.at(2)->setIconName(QStringLiteral("repeat"));
        m_cards.at(0)->setSelected(true);
        setStageContent(content);
        // Called here because the base constructor cannot reach this class's overrides. It has to
        // follow the loop, since retranslateStage() reads cards 0 to 2 and at() needs them to
        // exist.
        retranslate();
    }

protected:
    QString stageTitle(const AppLocalizations &texts) const override
    {
        return texts.wizardStufe4Title();
    }
    QString stagePrompt(const AppLocalizations &texts) const override
    {
        return texts.wizardStufe4Prompt();
    }
    // The one switch between the plain shell and the one without "Weiter".
    bool canSubmit() const override { return m_withNext; }
    WizardStageAnswers stageData() const override { return WizardStageAnswers(); }
    void retranslateStage(const AppLocalizations &texts) override
    {
        m_cards.at(0)->setTitle(texts.wizardStufe4MethodUeberweisungTitle());
        m_cards.at(0)->setBody(texts.wizardStufe4MethodUeberweisungBody());
        m_cards.at(1)->setTitle(texts.wizardStufe4MethodSepaTitle());
        m_cards.at(1)->setBody(texts.wizardStufe4MethodSepaBody());
        // The lock carries a translated text, so it is set again with each retranslation rather
        // than once in the constructor.
        m_cards.at(1)->setLocked(true, texts.wizardStufe4MethodComingSoon());
        m_cards.at(2)->setTitle(texts.wizardStufe4MethodDauerauftragTitle());
        m_cards.at(2)->setBody(texts.wizardStufe4MethodDauerauftragBody());
    }

private:
    bool m_withNext;
    QList<WizardChoiceCard *> m_cards;
};

// Shows a member number in the shells made while it lives.
class GalleryMemberNumber : public WizardServiceApi
{
public:
    // Registration lasts exactly as long as the object, so an entry must create it before the page
    // that is to show the number.
    GalleryMemberNumber() { Swappable::putStandIn<WizardApi>(*this); }
    ~GalleryMemberNumber() override { Swappable::endStandIn<WizardApi>(*this); }

    // The only call replaced; the others keep the behaviour of WizardServiceApi.
    std::optional<QString> mitgliedernummer() override { return QStringLiteral("A10042"); }
};

} // namespace

GALLERY_ENTRY(wizardShellPlain, "wizard_shell_plain")
{
    scene.push(new GalleryWizardStage(true));
    scene.settle(std::chrono::milliseconds(500));
}

GALLERY_ENTRY(wizardShellBusy, "wizard_shell_busy")
{
    auto *stage = new GalleryWizardStage(true);
    scene.push(stage);
    // Takes the shell's current state, changes one field and applies the whole again, so title,
    // prompt and the rest stay as the stage set them.
    WizardStepShell::State state = stage->shell()->state();
    state.busy = true;
    stage->shell()->apply(state);
    scene.settle(std::chrono::milliseconds(500));
}

GALLERY_ENTRY(wizardShellWithoutNext, "wizard_shell_without_next")
{
    scene.push(new GalleryWizardStage(false));
    scene.settle(std::chrono::milliseconds(500));
}

GALLERY_ENTRY(wizardShellWithPill, "wizard_shell_with_pill")
{
    // Declared before the page and destroyed after the settle, so the number is available
    // throughout.
    GalleryMemberNumber number;
    scene.push(new GalleryWizardStage(true));
    scene.settle(std::chrono::milliseconds(500));
}

GALLERY_ENTRY(wizardLoading, "wizard_loading")
{
    scene.push(new WizardLoadingPage());
}

GALLERY_ENTRY(wizardErrorSaveFailed, "wizard_error_save_failed")
{
    // No error code selects the general save failure; the entry below passes a code to get its own
    // page.
    scene.push(new WizardErrorPage(std::nullopt));
}

GALLERY_ENTRY(wizardErrorTooManyWithdrawals, "wizard_error_too_many_withdrawals")
{
    scene.push(new WizardErrorPage(QStringLiteral("too_many_withdrawals")));
}

GALLERY_ENTRY(kitDatePicker, "kit_date_picker")
{
    // The stage only serves as the page behind the dialog.
    scene.push(new GalleryWizardStage(true));
    const QString help = scene.text({{"de", "Geburtsdatum"}, {"en", "Date of birth"}});
    // The chosen day, 15 March 2000, lies inside the range from 1 January 1906 to 10 January 2026.
    // Fixed dates keep the picture the same on whatever day it is taken.
    scene.showDialog(
        new DatePickerDialog({QDate(2000, 3, 15), QDate(1906, 1, 1), QDate(2026, 1, 10), help}));
}
