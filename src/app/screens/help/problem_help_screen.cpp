#include "screens/help/problem_help_screen.h"

#include "l10n/app_localizations.h"

ProblemHelpScreen::ProblemHelpScreen(QString phone, QWidget *parent)
    : PlaceholderPage(parent)
    , m_phone(std::move(phone))
{
    setObjectName(QStringLiteral("ProblemHelpScreen"));
    retranslate();
}

void ProblemHelpScreen::retranslate()
{
    PlaceholderPage::retranslate();
    if (const AppLocalizations *texts = AppLocalizations::of(this)) {
        setTitle(texts->tovikWelcomeProblem());
        setLines({m_phone});
    }
}
