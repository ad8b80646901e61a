#include "screens/wizard/wizard_loading_page.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/progress_ring.h"

#include <QVBoxLayout>

WizardLoadingPage::WizardLoadingPage(QWidget *parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("WizardLoadingPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *background = new BrandBackground();
    auto *column = new QVBoxLayout(background);
    m_spinner = new ProgressRing(44);
    m_spinner->setColor(Qt::white);
    column->addStretch(1);
    column->addWidget(m_spinner, 0, Qt::AlignCenter);
    column->addStretch(1);
    layout->addWidget(background);
    retranslate();
}

void WizardLoadingPage::retranslate()
{
    if (const AppLocalizations *texts = AppLocalizations::of(this))
        m_spinner->setAccessibleName(texts->welcomeLoading());
}
