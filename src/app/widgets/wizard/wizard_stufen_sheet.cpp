#include "widgets/wizard/wizard_stufen_sheet.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_review_summary.h"
#include "services/wizard/wizard_stufe_preview.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_stufe_row.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// The rows of the last sheet that closed, kept for the next opening: building, polishing and
// sizing eight rows with their texts costs more than painting them, and the status page opens
// the sheet anew for every look. The next sheet in the same language takes them over and hands
// each row its state, so only rows whose state changed are built again.
struct StufenSheetKeptRows
{
    QPointer<QWidget> list;
    QList<QPointer<WizardStufeRow>> rows;
    const AppLocalizations *texts = nullptr;
};

StufenSheetKeptRows &stufenSheetKeptRows()
{
    static StufenSheetKeptRows kept;
    return kept;
}

void stufenSheetDropKeptRows()
{
    StufenSheetKeptRows &kept = stufenSheetKeptRows();
    delete kept.list;
    kept.rows.clear();
    kept.texts = nullptr;
}

QScrollArea *stufenSheetScroll(QVBoxLayout *list)
{
    // The list widget sits in the scroll area's viewport.
    QWidget *viewport =
        list && list->parentWidget() ? list->parentWidget()->parentWidget() : nullptr;
    return viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
}

// Hands the sheet's list and rows over to the next sheet; false when there is nothing to keep.
bool stufenSheetKeepRows(WizardStufenSheet *sheet, QVBoxLayout *&list,
                         QList<WizardStufeRow *> &rows)
{
    const AppLocalizations *texts = AppLocalizations::of(sheet);
    QScrollArea *scroll = stufenSheetScroll(list);
    if (!texts || !scroll || scroll->widget() != list->parentWidget())
        return false;
    stufenSheetDropKeptRows();
    // Kept rows belong to no window: they go while the application still stands.
    qRemovePostRoutine(&stufenSheetDropKeptRows);
    qAddPostRoutine(&stufenSheetDropKeptRows);
    StufenSheetKeptRows &kept = stufenSheetKeptRows();
    QWidget *taken = scroll->takeWidget();
    taken->hide();
    kept.list = taken;
    kept.rows.clear();
    for (WizardStufeRow *row : std::as_const(rows)) {
        QObject::disconnect(row, nullptr, sheet, nullptr);
        kept.rows.append(row);
    }
    kept.texts = texts;
    rows.clear();
    list = nullptr;
    return true;
}

// Takes over the rows a closed sheet kept, when they are in this sheet's language.
bool stufenSheetAdoptKeptRows(WizardStufenSheet *sheet, QVBoxLayout *&list,
                              QList<WizardStufeRow *> &rows)
{
    StufenSheetKeptRows &kept = stufenSheetKeptRows();
    QPointer<QWidget> taken = std::exchange(kept.list, nullptr);
    const QList<QPointer<WizardStufeRow>> keptRows = std::exchange(kept.rows, {});
    const AppLocalizations *texts = std::exchange(kept.texts, nullptr);
    QScrollArea *scroll = stufenSheetScroll(list);
    const bool whole = taken && !keptRows.isEmpty()
                       && std::all_of(keptRows.begin(), keptRows.end(),
                                      [](const QPointer<WizardStufeRow> &row) { return row; });
    auto *layout = taken ? qobject_cast<QVBoxLayout *>(taken->layout()) : nullptr;
    if (!whole || !scroll || !layout || texts != AppLocalizations::of(sheet)) {
        delete taken;
        return false;
    }
    // The empty list this sheet made goes; the kept one, with its rows, takes its place.
    scroll->setWidget(taken);
    list = layout;
    for (WizardStufeRow *row : keptRows) {
        QObject::connect(row, &WizardStufeRow::toggled, sheet, &WizardStufenSheet::rowToggled);
        QObject::connect(row, &WizardStufeRow::correctRequested, sheet,
                         &WizardStufenSheet::correctRequested);
        rows.append(row);
    }
    return true;
}

} // namespace

WizardStufenSheet::WizardStufenSheet(QWidget *parent)
    : BottomSheet(parent)
{
    setObjectName(QStringLiteral("WizardStufenSheet"));
    QVBoxLayout *layout = sheetLayout();
    auto *head = new QVBoxLayout();
    head->setContentsMargins(20, 0, 20, 0);
    head->setSpacing(4);
    // Fonts and palettes rather than style sheets: a style sheet here would reach every label
    // of the eight rows below and make each pay a style sheet polish.
    QFont titleFont = Theme::font(1.0, QFont::Bold);
    titleFont.setPixelSize(18);
    m_title = PlainText::cardLabel(titleFont, QColor(0x0D, 0x47, 0xA1));
    m_title->setWordWrap(false);
    m_hint = PlainText::cardLabel(Theme::font(), QColor(0x61, 0x61, 0x61));
    head->addWidget(m_title);
    head->addWidget(m_hint);
    layout->addLayout(head);
    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    auto *list = new QWidget();
    list->setObjectName(QStringLiteral("WizardStufenList"));
    list->setPalette(white);
    list->setAutoFillBackground(true);
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(16, 4, 16, 8);
    m_list->setSpacing(8);
    m_list->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setPalette(white);
    scroll->viewport()->setBackgroundRole(QPalette::Window);
    scroll->viewport()->setAutoFillBackground(true);
    layout->addWidget(scroll, 1);
    retranslate();
    // A closed sheet is not opened again: it leaves its rows to the next one.
    connect(this, &QDialog::finished, this, [this] {
        if (m_rowsBuilt && stufenSheetKeepRows(this, m_list, m_rows))
            m_rowsBuilt = false;
    });
}

void WizardStufenSheet::setView(View view)
{
    m_view = std::move(view);
    // Closed, its rows handed on: nothing more to show.
    if (!m_list)
        return;
    if (!m_rowsBuilt)
        m_rowsBuilt = stufenSheetAdoptKeptRows(this, m_list, m_rows);
    if (m_rowsBuilt)
        updateRows();
    else
        rebuildRows();
}

bool WizardStufenSheet::event(QEvent *event)
{
    // A sheet shown without a view still lists the eight stages.
    if (event->type() == QEvent::Polish && !m_rowsBuilt && m_list)
        rebuildRows();
    return BottomSheet::event(event);
}

WizardStufeRow::View WizardStufenSheet::rowView(const WizardStufeStatus &record,
                                                const AppLocalizations &texts) const
{
    WizardStufeRow::View result;
    result.record = record;
    result.expanded = m_view.expandedStufe == record.stufe;
    result.correcting = m_view.correcting;
    if (result.expanded)
        result.preview = WizardStufePreview::entriesFor(
            record.stufe, m_view.userData, m_view.stufen, m_view.mitgliedernummer, texts);
    return result;
}

void WizardStufenSheet::updateRows()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    const QList<WizardStufeStatus> records = WizardReviewSummary::rows(m_view.stufen);
    bool sameStages = texts && records.size() == m_rows.size();
    for (int index = 0; sameStages && index < records.size(); ++index)
        sameStages = m_rows.at(index)->stufe() == records.at(index).stufe;
    if (!sameStages) {
        rebuildRows();
        return;
    }
    for (int index = 0; index < records.size(); ++index)
        m_rows.at(index)->setView(rowView(records.at(index), *texts), *texts);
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
        auto *rowWidget = new WizardStufeRow(rowView(record, *texts), *texts);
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
    if (!m_rowsBuilt)
        return;
    for (WizardStufeRow *rowWidget : std::as_const(m_rows))
        rowWidget->retranslate(*texts);
}
