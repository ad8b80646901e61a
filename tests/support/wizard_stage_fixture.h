#pragma once

#include "screens/wizard/wizard_stage_page.h"
#include "services/wizard/wizard_stage_answers.h"
#include "support/fake_wizard_api.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "utils/clock.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Stage pages over scripted registration answers (FakeWizardApi) on a navigator of their own:
// what a stage sends, byte for byte, what it refuses, and what it keeps when a save fails. A
// fixture that pins the clock does so in its SetUp; the fixture resets it.
class WizardStageFixture : public ::testing::Test
{
public:
    using StageJson = WizardStageAnswers::Json;

protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {480, 900}, new Page());
    }
    void TearDown() override
    {
        window.reset();
        Clock::reset();
    }

    static WizardData dataOf(StageJson answers)
    {
        WizardData data;
        data.answers = std::move(answers);
        return data;
    }

    // The forward action of a stage: what it saved goes to `nexts`.
    WizardStagePage::Next next()
    {
        return [this](WizardStageAnswers saved) { nexts.append(std::move(saved)); };
    }

    template <typename Stage> Stage *show(Stage *stage)
    {
        navigator->push(stage);
        QCoreApplication::processEvents();
        return stage;
    }

    void press(WizardStagePage *stage)
    {
        QTest::mouseClick(stage->shell()->nextButton(), Qt::LeftButton);
    }

    // Presses "Weiter" and waits until the stage is done with its save.
    bool pressAndSettle(WizardStagePage *stage)
    {
        const int before = int(api.calls.size());
        press(stage);
        return waitUntil([&] { return int(api.calls.size()) > before && !stage->isBusy(); });
    }

    QString lastSavedBody() const
    {
        return api.saves.isEmpty() ? QString()
                                   : QString::fromStdString(api.saves.last().second.dump());
    }

    QString snackbarText() const
    {
        return navigator->snackbar()->isShowing() ? navigator->snackbar()->text() : QString();
    }

    ScopedCatalogue catalogue;
    FakeWizardApi api;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QList<WizardStageAnswers> nexts;
};
