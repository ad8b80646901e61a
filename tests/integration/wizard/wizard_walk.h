#pragma once

#include "support/run_task.h"

#include "screens/wizard/wizard_intro_screen.h"
#include "screens/wizard/wizard_screen.h"
#include "screens/wizard/wizard_stage_page.h"
#include "services/wizard/wizard_step.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QList>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

// Driving a membership application through the wizard's pages against the registration double:
// the answers an earlier visit saved, with which every stage accepts its form as it is, and the
// walk that presses each stage's next button.
namespace wizard_walk {

using namespace std::chrono_literals;

// An adult on a fee-exempt benefit, every stage's answers saved.
inline nlohmann::ordered_json feeExemptAdultAnswers()
{
    return nlohmann::ordered_json{{"vorname", "Erika"},
                                  {"nachname", "Muster"},
                                  {"geburtsdatum", "1990-04-02"},
                                  {"geburtsort", "Köln"},
                                  {"geschlecht", "weiblich"},
                                  {"familienstand", "ledig"},
                                  {"mitgliedsart", "ordentlich"},
                                  {"strasse", "Hauptstraße"},
                                  {"hausnummer", "12a"},
                                  {"plz", "50667"},
                                  {"ort", "Köln"},
                                  {"telefon_mobil", "+49 151 2345678"},
                                  {"finanzielle_situation", "alg1"},
                                  {"mitgliedschaftsbeginn_option", "ab_verifizierung"},
                                  {"satzung_read", 1},
                                  {"datenschutz_read", 1},
                                  {"widerrufsbelehrung_read", 1}};
}

// Such an applicant's stages: no parent's stage, no payment stage.
inline QList<WizardStep> feeExemptAdultStages()
{
    return {WizardStep::stufe1a, WizardStep::stufe1b, WizardStep::stufe1c, WizardStep::stufe1d,
            WizardStep::stufe1e, WizardStep::stufe1f, WizardStep::stufe2,  WizardStep::stufe3,
            WizardStep::stufe5,  WizardStep::stufe6,  WizardStep::stufe7,  WizardStep::stufe8};
}

// Waits for the wizard's intro and presses its start button (which itself enters 24 s into
// the intro; pressing it is what counts here).
inline void startAtIntro(WizardScreen &wizard)
{
    ASSERT_TRUE(waitUntil([&] { return wizard.phase() == WizardScreen::Phase::active; }, 20s));
    auto *intro = qobject_cast<WizardIntroScreen *>(wizard.currentPage());
    ASSERT_NE(intro, nullptr);
    intro->start();
}

// Presses each stage's next button until the wizard is finished, appending every stage shown
// to `visited`. `atStage` sees each stage page before its button is pressed.
inline void walkStages(QPointer<WizardScreen> wizard, QList<WizardStep> &visited,
                       const std::function<void(WizardStagePage *)> &atStage = {})
{
    ASSERT_NE(wizard, nullptr);
    while (wizard->phase() == WizardScreen::Phase::active) {
        const WizardStep step = wizard->step();
        auto *stage = qobject_cast<WizardStagePage *>(wizard->currentPage());
        if (!stage) {
            ASSERT_TRUE(waitUntil([&] { return wizard->step() != step; }, 20s));
            continue;
        }
        visited.append(step);
        if (atStage) {
            atStage(stage);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        QTest::mouseClick(stage->shell()->nextButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil(
            [&] {
                return wizard->step() != step || wizard->phase() != WizardScreen::Phase::active;
            },
            20s))
            << wizardStepName(step).toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return wizard->phase() == WizardScreen::Phase::finished; }, 20s));
}

} // namespace wizard_walk
