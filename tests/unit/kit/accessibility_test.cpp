// What a screen reader hears: every dialog and every control has a name of its own, and
// descriptions come as text, never as the markup of a tooltip.
#include "support/manual_timers.h"
#include "support/scoped_catalogue.h"

#include "l10n/app_localizations.h"
#include "widgets/assistant/tovik_emergency_sheet.h"
#include "widgets/kit/plain_text.h"
#include "widgets/onboarding/diagnostic_consent_dialog.h"
#include "widgets/signin/approval_waiting_dialog.h"

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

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
