#include "widgets/tickets/ticket_upload_box.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>

TicketUploadBox::TicketUploadBox(QWidget *parent)
    : AppDialog(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(new ProgressRing(32, this));
    m_text = new QLabel(this);
    m_text->setFont(Theme::font(1.0, QFont::Medium));
    row->addWidget(m_text, 1);
    retranslate();
}

QString TicketUploadBox::text() const
{
    return m_text->text();
}

void TicketUploadBox::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    m_text->setText(texts ? texts->uploading() : QStringLiteral("..."));
    setAccessibleName(m_text->text());
}
