#include "widgets/appointments/termin_reschedule_dialog.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTerminRescheduleWidth = 420;
} // namespace

TerminRescheduleDialog::TerminRescheduleDialog(const Termin &termin, QWidget *parent)
    : AppDialog(parent)
    , m_termin(termin)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_title = addTitle(layout);
    m_appointment = PlainText::label(QString(), this);
    m_appointment->setWordWrap(true);
    m_appointment->setMinimumWidth(1);
    layout->addWidget(m_appointment);

    m_fieldLabel = new QLabel(this);
    m_fieldLabel->setFont(Theme::font(12.0 / 14.0, QFont::Medium));
    layout->addWidget(m_fieldLabel);
    m_reason = new QPlainTextEdit(this);
    m_reason->setTabChangesFocus(true);
    // Room for three lines, outlined.
    const int lineHeight = m_reason->fontMetrics().lineSpacing();
    m_reason->setFixedHeight(lineHeight * 3 + 2 * 12);
    m_reason->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: white; border: 1px solid #79747E; "
                       "border-radius: 4px; padding: 6px; }"
                       "QPlainTextEdit:focus { border: 2px solid #4A90D9; }"));
    m_fieldLabel->setBuddy(m_reason);
    layout->addWidget(m_reason);

    const ButtonRow buttons = addButtonRow(layout, Theme::ButtonRole::Filled);
    m_cancel = buttons.cancel;
    m_request = buttons.action;
    connect(m_request, &QPushButton::clicked, this, &TerminRescheduleDialog::submit);

    retranslate();
    m_reason->setFocus();
}

void TerminRescheduleDialog::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    setWindowTitle(l10n->requestReschedule());
    m_title->setText(l10n->requestReschedule());
    m_appointment->setText(l10n->appointmentLabel(m_termin.title));
    m_fieldLabel->setText(l10n->rescheduleReason());
    m_reason->setPlaceholderText(l10n->rescheduleReasonHint());
    m_reason->setAccessibleName(l10n->rescheduleReason());
    m_cancel->setText(l10n->cancel());
    m_request->setText(l10n->request());
}

void TerminRescheduleDialog::submit()
{
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.isEmpty()) {
        if (const AppLocalizations *l10n = AppLocalizations::of(this))
            Snackbar::showWarning(this, l10n->pleaseProvideReason());
        return;
    }
    accept();
    Q_EMIT rescheduleRequested(reason);
}

QSize TerminRescheduleDialog::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = kTerminRescheduleWidth + margins.left() + margins.right();
    return {width, hasHeightForWidth() ? heightForWidth(width) : AppDialog::sizeHint().height()};
}
