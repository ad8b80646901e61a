#include "widgets/updates/update_dialog.h"

#include "l10n/app_localizations.h"
#include "services/updates/update_service.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kUpdateContentWidth = 400;

QFrame *updateTintedBox(const QColor &background, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, background);
    box->setPalette(palette);
    return box;
}

} // namespace

UpdateDialog::UpdateDialog(UpdateInfo info, QWidget *parent)
    : AppDialog(parent)
    , m_info(std::move(info))
{
    const ColorScheme &scheme = Theme::scheme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("system_update"), scheme.primary, 28, 2.0));
    icon->setFixedSize(28, 28);
    icon->setScaledContents(true);
    titleRow->addWidget(icon);
    m_title = new QLabel(this);
    m_title->setFont(Theme::font(22.0 / 14.0));
    m_title->setWordWrap(true);
    titleRow->addWidget(m_title, 1);
    layout->addLayout(titleRow);

    m_newVersion = new QLabel(this);
    m_newVersion->setFont(Theme::font(16.0 / 14.0, QFont::Medium));
    m_newVersion->setWordWrap(true);
    m_newVersion->setTextFormat(Qt::PlainText);
    layout->addWidget(m_newVersion);

    m_currentVersion = new QLabel(this);
    m_currentVersion->setFont(Theme::font(12.0 / 14.0));
    m_currentVersion->setTextFormat(Qt::PlainText);
    QPalette grey = m_currentVersion->palette();
    grey.setColor(QPalette::WindowText, scheme.onSurfaceVariant);
    m_currentVersion->setPalette(grey);
    layout->addWidget(m_currentVersion);

    m_changesLabel = new QLabel(this);
    m_changesLabel->setFont(Theme::font(1.0, QFont::Bold));
    layout->addWidget(m_changesLabel);
    m_changes = new QScrollArea(this);
    m_changes->setWidgetResizable(true);
    m_changes->setFrameShape(QFrame::NoFrame);
    m_changes->setMaximumHeight(150);
    auto *changesBox = updateTintedBox(scheme.surfaceContainerHighest, m_changes);
    auto *changesLayout = new QVBoxLayout(changesBox);
    changesLayout->setContentsMargins(12, 12, 12, 12);
    // The change text comes from the release host: shown as plain text.
    auto *changesText = PlainText::label(m_info.changelog, changesBox);
    changesText->setWordWrap(true);
    changesText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    changesLayout->addWidget(changesText);
    changesLayout->addStretch();
    m_changes->setWidget(changesBox);
    layout->addWidget(m_changes);
    const bool hasChanges = !m_info.changelog.isEmpty();
    m_changesLabel->setVisible(hasChanges);
    m_changes->setVisible(hasChanges);

    m_autoUpdateBox = updateTintedBox(scheme.primaryContainer, this);
    auto *autoLayout = new QVBoxLayout(m_autoUpdateBox);
    autoLayout->setContentsMargins(12, 8, 12, 8);
    m_autoUpdate = new QCheckBox(m_autoUpdateBox);
    m_autoUpdate->setChecked(true);
    autoLayout->addWidget(m_autoUpdate);
    m_autoUpdateHint = new QLabel(m_autoUpdateBox);
    m_autoUpdateHint->setWordWrap(true);
    m_autoUpdateHint->setFont(Theme::font(12.0 / 14.0));
    autoLayout->addWidget(m_autoUpdateHint);
    connect(m_autoUpdate, &QCheckBox::toggled, this,
            [this](bool checked) { m_autoUpdateChoice = checked; });
    layout->addWidget(m_autoUpdateBox);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("updateProgress"));
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    layout->addWidget(m_progressBar);
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("updateProgressText"));
    layout->addWidget(m_progressText);
    m_restartNote = new QLabel(this);
    QFont italic = Theme::font(12.0 / 14.0);
    italic.setItalic(true);
    m_restartNote->setFont(italic);
    m_restartNote->setWordWrap(true);
    layout->addWidget(m_restartNote);

    m_errorBox = updateTintedBox(scheme.errorContainer, this);
    auto *errorLayout = new QHBoxLayout(m_errorBox);
    errorLayout->setContentsMargins(12, 8, 12, 8);
    auto *errorIcon = new QLabel(m_errorBox);
    errorIcon->setPixmap(MaterialIcons::pixmap(QStringLiteral("error_outline"),
                                               QColor::fromRgb(Theme::errorRed), 20));
    errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorText = new QLabel(m_errorBox);
    m_errorText->setObjectName(QStringLiteral("updateError"));
    m_errorText->setWordWrap(true);
    QPalette red = m_errorText->palette();
    red.setColor(QPalette::WindowText, scheme.onErrorContainer);
    m_errorText->setPalette(red);
    errorLayout->addWidget(m_errorText, 1);
    layout->addWidget(m_errorBox);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    m_later = new QPushButton(this);
    m_later->setObjectName(QStringLiteral("updateLater"));
    Theme::styleButton(m_later, Theme::ButtonRole::Text);
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_later);
    m_updateNow = new QPushButton(this);
    m_updateNow->setObjectName(QStringLiteral("updateNow"));
    Theme::styleButton(m_updateNow, Theme::ButtonRole::Filled);
    m_updateNow->setIcon(MaterialIcons::icon(QStringLiteral("download"), Qt::white, 18));
    connect(m_updateNow, &QPushButton::clicked, this, [this] { auto run = downloadAndInstall(); });
    buttons->addWidget(m_updateNow);
    m_downloading = new QPushButton(this);
    m_downloading->setObjectName(QStringLiteral("updateDownloading"));
    Theme::styleButton(m_downloading, Theme::ButtonRole::Text);
    m_downloading->setEnabled(false);
    auto *downloadingLayout = new QHBoxLayout(m_downloading);
    downloadingLayout->setContentsMargins(12, 0, 12, 0);
    downloadingLayout->setSpacing(8);
    downloadingLayout->addWidget(new ProgressRing(16, m_downloading));
    m_downloadingText = new QLabel(m_downloading);
    downloadingLayout->addWidget(m_downloadingText);
    buttons->addWidget(m_downloading);
    layout->addLayout(buttons);

    resolveAutoUpdatePrompt();
    retranslate();
    refresh();
}

QSize UpdateDialog::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = kUpdateContentWidth + margins.left() + margins.right();
    return {width, hasHeightForWidth() ? heightForWidth(width) : AppDialog::sizeHint().height()};
}

void UpdateDialog::resolveAutoUpdatePrompt()
{
    UpdateService::instance();
    // This app cannot install updates on its own on any desktop it runs on, so automatic
    // updates are never offered and the preferences stay unwritten.
    m_showAutoUpdatePrompt = false;
}

void UpdateDialog::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    setWindowTitle(l10n->updateAvailable());
    m_title->setText(l10n->updateAvailable());
    m_newVersion->setText(l10n->newVersionAvailable(m_info.version));
    m_currentVersion->setText(l10n->currentVersionLabel(UpdateService::currentVersion()));
    m_changesLabel->setText(l10n->changes());
    m_autoUpdate->setText(l10n->autoUpdateEnableTitle());
    m_autoUpdateHint->setText(l10n->autoUpdateEnableHint());
    Theme::setItalicText(m_restartNote, l10n->appWillRestart());
    m_errorText->setText(l10n->downloadFailed());
    m_later->setText(l10n->later());
    m_updateNow->setText(l10n->updateNow());
    m_downloadingText->setText(l10n->downloading());
    m_downloading->setAccessibleName(l10n->downloading());
    // The spinner and text sit in the button's own layout, which its size hint ignores.
    m_downloading->setMinimumSize(m_downloading->layout()->sizeHint().expandedTo({0, 40}));
    m_progressText->setText(
        m_progress < 1.0 ? l10n->downloadProgress(QString::number(std::lround(m_progress * 100.0)))
                         : l10n->installationStarting());
}

void UpdateDialog::refresh()
{
    m_autoUpdateBox->setVisible(m_showAutoUpdatePrompt && !m_isDownloading);
    m_progressBar->setVisible(m_isDownloading);
    m_progressBar->setValue(int(std::lround(m_progress * 1000.0)));
    m_progressText->setVisible(m_isDownloading);
    m_restartNote->setVisible(m_isDownloading);
    m_errorBox->setVisible(m_failed);
    m_later->setVisible(!m_isDownloading && !m_info.forceUpdate);
    m_updateNow->setVisible(!m_isDownloading);
    m_downloading->setVisible(m_isDownloading);
    retranslate();
    if (auto *overlay = parentWidget())
        overlay->update();
    updateGeometry();
}

void UpdateDialog::setDownloading(bool downloading)
{
    m_isDownloading = downloading;
    refresh();
}

void UpdateDialog::setProgress(double fraction)
{
    m_progress = std::clamp(fraction, 0.0, 1.0);
    refresh();
}

void UpdateDialog::setFailed(bool failed)
{
    m_failed = failed;
    refresh();
}

std::function<void(double)> UpdateDialog::progressReceiver()
{
    QPointer<UpdateDialog> dialog(this);
    return [dialog](double fraction) {
        if (dialog && !StillShown::isClosed(dialog))
            dialog->setProgress(fraction);
    };
}

QCoro::Task<> UpdateDialog::downloadAndInstall()
{
    StillShown shown(this);
    // A choice that could not be stored is let go; the update itself still goes ahead.
    if (m_showAutoUpdatePrompt)
        co_await UpdateService::setAutoUpdateEnabled(m_autoUpdateChoice);
    if (!shown)
        co_return;
    m_isDownloading = true;
    m_progress = 0.0;
    m_failed = false;
    refresh();

    // Copied: a dialog closed meanwhile does not stop the download and the hand-over.
    const UpdateInfo info = m_info;
    UpdateService &service = UpdateService::instance();
    // Named arguments and results: GCC 12 mishandles temporaries of an awaited expression.
    UpdateService::Progress progress = progressReceiver();
    const std::optional<QString> path =
        co_await service.downloadUpdate(info.downloadUrl, std::move(progress), info.sha256);
    bool launched = false;
    if (path)
        launched = co_await service.launchInstaller(*path);
    if (launched)
        co_return; // stays in its downloading look
    if (!shown)
        co_return;
    m_isDownloading = false;
    m_failed = true;
    refresh();
}

QCoro::Task<> checkAndShowUpdateDialog(QWidget *context)
{
    StillShown shown(context);
    const std::optional<UpdateInfo> info = co_await UpdateService::instance().checkForUpdate();
    if (!info || !shown)
        co_return;
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    DialogOptions options;
    options.dismissible = !info->forceUpdate;
    navigator->showDialog(new UpdateDialog(*info), options);
}
