#include "widgets/records/dokumente_tab.h"

#include "l10n/app_localizations.h"
#include "services/core/user_friendly_error.h"
#include "services/records/records_service.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "widgets/kit/file_viewing.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/pull_to_reload.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/records/dokument_card_delegate.h"
#include "widgets/records/dokumente_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr QRgb kInfoGround = 0xFFE3F2FD; // light blue
constexpr QRgb kInfoBlue = 0xFF1565C0;
constexpr QRgb kEmptyIcon = 0xFFBDBDBD;
constexpr QRgb kEmptyTitle = 0xFF616161;
constexpr QRgb kEmptyText = 0xFF616161;

void dokumenteTextColor(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    widget->setPalette(palette);
}

QLabel *dokumenteIcon(const QString &name, QRgb color, int size, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(MaterialIcons::pixmap(name, QColor::fromRgb(color), size, 2.0));
    icon->setFixedSize(size, size);
    icon->setScaledContents(true);
    return icon;
}

} // namespace

DokumenteTab::DokumenteTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DokumenteTab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(content);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 16, 16, 12);
    headerColumn->setSpacing(12);
    auto *headingRow = new QHBoxLayout();
    headingRow->setSpacing(8);
    headingRow->addWidget(dokumenteIcon(QStringLiteral("folder"), Theme::accentBlue, 24, header));
    m_heading = new QLabel(header);
    m_heading->setFont(Theme::font(16.0 / 14.0, QFont::Bold));
    headingRow->addWidget(m_heading, 1);
    headerColumn->addLayout(headingRow);
    auto *info = new RoundedPanel(header);
    info->setFill(QColor::fromRgb(kInfoGround));
    info->setRadius(8);
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(12, 10, 12, 10);
    infoRow->setSpacing(8);
    infoRow->addWidget(dokumenteIcon(QStringLiteral("info_outline"), kInfoBlue, 20, info), 0,
                       Qt::AlignTop);
    m_info = new QLabel(info);
    m_info->setWordWrap(true);
    m_info->setFont(Theme::font(13.0 / 14.0));
    dokumenteTextColor(m_info, kInfoBlue);
    infoRow->addWidget(m_info, 1);
    headerColumn->addWidget(info);
    column->addWidget(header);

    m_items = new QStackedWidget(content);
    m_model = new DokumenteModel(this);
    m_delegate = new DokumentCardDelegate(this);
    m_list = new QListView(m_items);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setUniformItemSizes(false);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_items->addWidget(m_list);

    m_emptyArea = new QScrollArea(m_items);
    m_emptyArea->setFrameShape(QFrame::NoFrame);
    m_emptyArea->setWidgetResizable(true);
    auto *empty = new QWidget();
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(24, 40, 24, 40);
    emptyColumn->setSpacing(8);
    emptyColumn->addWidget(dokumenteIcon(QStringLiteral("folder_off"), kEmptyIcon, 64, empty), 0,
                           Qt::AlignHCenter);
    emptyColumn->addSpacing(8);
    m_emptyTitle = new QLabel(empty);
    m_emptyTitle->setFont(Theme::font(16.0 / 14.0, QFont::Medium));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyTitle->setWordWrap(true);
    dokumenteTextColor(m_emptyTitle, kEmptyTitle);
    emptyColumn->addWidget(m_emptyTitle);
    m_emptyText = new QLabel(empty);
    m_emptyText->setAlignment(Qt::AlignHCenter);
    m_emptyText->setWordWrap(true);
    dokumenteTextColor(m_emptyText, kEmptyText);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch();
    m_emptyArea->setWidget(empty);
    empty->setAutoFillBackground(false);
    m_emptyArea->viewport()->setAutoFillBackground(false);
    m_items->addWidget(m_emptyArea);
    column->addWidget(m_items, 1);

    m_body = new LoadStateView(content, this);
    outer->addWidget(m_body);

    // The list and the empty state can always be pulled down to load again.
    for (QAbstractScrollArea *area : {static_cast<QAbstractScrollArea *>(m_list),
                                      static_cast<QAbstractScrollArea *>(m_emptyArea)}) {
        auto *pull = new PullToReload(area);
        connect(pull, &PullToReload::reloadRequested, this,
                [this] { detach(loadDokumente(), "DOCS"); });
    }
    connect(m_body, &LoadStateView::retryRequested, this,
            [this] { detach(loadDokumente(), "DOCS"); });
    connect(m_delegate, &DokumentCardDelegate::downloadRequested, this,
            &DokumenteTab::requestDownload);
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex &index) { requestDownload(index.row()); });
    connect(m_delegate, &DokumentCardDelegate::spinChanged, m_list->viewport(),
            qOverload<>(&QWidget::update));

    retranslate();
    detach(loadDokumente(), "DOCS");
}

bool DokumenteTab::showsEmptyState() const
{
    return m_items->currentWidget() == m_emptyArea;
}

void DokumenteTab::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_heading->setText(l10n->documentsCount(int(m_total)));
    m_list->setAccessibleName(m_heading->text());
    m_info->setText(l10n->documentsProvidedByBoard());
    m_emptyTitle->setText(l10n->noDocumentsAvailable());
    m_emptyText->setText(l10n->noDocumentsDescription());
    m_model->setActionText(l10n->downloadTooltip());
    m_delegate->setTexts(l10n->downloadTooltip(), [this](QString name) {
        const AppLocalizations *texts = AppLocalizations::of(this);
        return texts ? texts->uploadedBy(name) : name;
    });
    m_list->viewport()->update();
}

void DokumenteTab::showState()
{
    if (m_isLoading) {
        m_body->showLoading();
    } else if (m_error) {
        m_body->showError(*m_error);
    } else {
        m_items->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget *>(m_emptyArea)
                                                           : m_list);
        m_body->showContent();
    }
    retranslate();
}

QCoro::Task<> DokumenteTab::loadDokumente()
{
    StillShown shown(this);
    m_isLoading = true;
    m_error.reset();
    showState();

    const ServiceAnswer<DokumenteList> answer = co_await RecordsService::instance().loadDokumente();
    if (!shown)
        co_return;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    m_isLoading = false;
    if (!answer) {
        m_error = failureText(l10n, answer.failure(), QStringLiteral("DOCS"),
                              l10n ? l10n->errorLoading() : QStringLiteral("Fehler beim Laden"));
    } else {
        // A failed reload keeps the earlier list in memory; only a good one replaces it.
        m_model->setDokumente(answer->dokumente);
        m_total = answer->total;
    }
    showState();
}

void DokumenteTab::requestDownload(int row)
{
    // One download at a time for the whole tab; a press while one runs is dropped.
    if (m_downloadingId || row < 0 || row >= m_model->rowCount())
        return;
    const Dokument &dokument = m_model->dokument(row);
    if (!dokument.id)
        return;
    detach(downloadDokument(dokument), "DOCS");
}

QCoro::Task<> DokumenteTab::downloadDokument(Dokument dokument)
{
    StillShown shown(this);
    m_downloadingId = dokument.id;
    m_model->setDownloadingId(m_downloadingId);
    m_delegate->setSpinning(true);

    const ServiceAnswer<DokumentDownload> answer =
        co_await RecordsService::instance().downloadDokument(*dokument.id,
                                                             dokument.originalFilename);
    if (!shown)
        co_return;
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!answer) {
        Snackbar::showError(this, failureText(l10n, answer.failure(), QStringLiteral("DOCS"),
                                              l10n ? l10n->downloadFailed2()
                                                   : QStringLiteral("Download fehlgeschlagen")));
    } else if (answer->outcome == DokumentDownload::Outcome::NoData) {
        Snackbar::showError(this, l10n ? l10n->noFileDataReceived()
                                       : QStringLiteral("Keine Dateidaten erhalten"));
    } else if (const ServiceAnswer<QString> saved = RecordsService::saveDownload(*answer); !saved) {
        Snackbar::showError(this,
                            getUserFriendlyError(l10n, saved.failure(), QStringLiteral("DOCS")));
    } else {
        showSaved(answer->filename, saved.value());
    }
    m_downloadingId.reset();
    m_model->setDownloadingId(std::nullopt);
    m_delegate->setSpinning(false);
}

void DokumenteTab::showSaved(const QString &receivedName, const QString &path)
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    Snackbar *snackbar = Snackbar::of(this);
    if (!l10n || !snackbar)
        return;
    const QPointer<DokumenteTab> tab(this);
    SnackbarAction open{l10n->openFile(), [tab, path, receivedName] {
                            detach(openSaved(tab, path, receivedName), "DOCS");
                        }};
    snackbar->showMessage(l10n->savedFilename(receivedName), Snackbar::Kind::Success,
                          Snackbar::defaultDuration, std::move(open));
}

QCoro::Task<> DokumenteTab::openSaved(QPointer<DokumenteTab> tab, QString path, QString name)
{
    if (!tab || StillShown::isClosed(tab)) {
        Console::line("Dokumente", QStringLiteral("FileViewer error: the documents tab is closed"));
        co_return;
    }
    const ServiceAnswer<void> opened = co_await FileViewing::open(tab, path, name);
    if (!opened)
        Console::line("Dokumente", QStringLiteral("FileViewer error: ") + opened.failure().text());
}
