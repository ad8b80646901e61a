/*
 * Puts a progress ring beside a stretching text label; the label is created empty before the
 * constructor calls retranslate(), which sets its text and leaves it as it was when no
 * localizations are found.
 */
#include "widgets/verification/verification_upload_card.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>

VerificationUploadCard::VerificationUploadCard(QWidget *parent)
    : AppDialog(parent)
{
    setObjectName(QStringLiteral("VerificationUploadCard"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(new ProgressRing(32, this));
    m_text = PlainText::label(QString(), this);
    row->addWidget(m_text, 1);
    retranslate();
}

void VerificationUploadCard::retranslate()
{
    if (const AppLocalizations *l10n = AppLocalizations::of(this))
        m_text->setText(l10n->uploading());
}
