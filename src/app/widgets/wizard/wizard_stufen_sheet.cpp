#include "widgets/wizard/wizard_stufen_sheet.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_review_summary.h"
#include "services/wizard/wizard_stufe_preview.h"
#include "widgets/wizard/wizard_stufe_row.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

WizardStufenSheet::WizardStufenSheet(QWidget *parent)
    : BottomSheet(parent)
{
    setObjectName(QStringLiteral("WizardStufenSheet"));
    QVBoxLayout *layout = sheetLayout();
    auto *head = new QVBoxLayout();
    head->setContentsMargins(20, 0, 20, 0);
    head->setSpacing(4);
    m_title = new QLabel();
    m_title->setStyleSheet(
        QStringLiteral("QLabel { font-size: 18px; font-weight: bold; color: #0D47A1; }"));
    m_hint = new QLabel();
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("QLabel { color: #616161; }"));
    head->addWidget(m_title);
    head->addWidget(m_hint);
    layout->addLayout(head);
    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget();
    list->setObjectName(QStringLiteral("WizardStufenList"));
    list->setStyleSheet(QStringLiteral("#WizardStufenList { background: white; }"));
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(16, 4, 16, 8);
    m_list->setSpacing(8);
    m_list->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    layout->addWidget(scroll, 1);
    retranslate();
}

void WizardStufenSheet::setView(View view)
{
    m_view = std::move(view);
    rebuildRows();
}

bool WizardStufenSheet::event(QEvent *event)
{
    // A sheet shown without a view still lists the eight stages.
    if (event->type() == QEvent::Polish && !m_rowsBuilt)
        rebuildRows();
    return BottomSheet::event(event);
}

WizardStufeRow *WizardStufenSheet::row(int stufe) const
{
    for (WizardStufeRow *candidate : m_rows) {
        if (candidate->stufe() == stufe)
            return candidate;
    }
    return nullptr;
}

void WizardStufenSheet::rebuildRows()
{
    for (WizardStufeRow *old : std::as_const(m_rows)) {
        m_list->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_rows.clear();
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_rowsBuilt = true;
    int index = 0;
    for (const WizardStufeStatus &record : WizardReviewSummary::rows(m_view.stufen)) {
        WizardStufeRow::View rowView;
        rowView.record = record;
        rowView.expanded = m_view.expandedStufe == record.stufe;
        rowView.correcting = m_view.correcting;
        if (rowView.expanded)
            rowView.preview = WizardStufePreview::entriesFor(
                record.stufe, m_view.userData, m_view.stufen, m_view.mitgliedernummer, *texts);
        auto *rowWidget = new WizardStufeRow(std::move(rowView), *texts);
        connect(rowWidget, &WizardStufeRow::toggled, this, &WizardStufenSheet::rowToggled);
        connect(rowWidget, &WizardStufeRow::correctRequested, this,
                &WizardStufenSheet::correctRequested);
        m_list->insertWidget(index++, rowWidget);
        m_rows.append(rowWidget);
    }
}

void WizardStufenSheet::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_title->setText(texts->wizardFinalStufeSheetTitle());
    m_hint->setText(texts->wizardFinalStufeSheetHint());
    setAccessibleName(texts->wizardFinalStufeSheetTitle());
    // The rows are built from the view when it comes (or when the sheet is first shown), not
    // for the empty one the constructor holds.
    if (m_rowsBuilt)
        rebuildRows();
}
