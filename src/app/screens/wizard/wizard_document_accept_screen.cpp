#include "screens/wizard/wizard_document_accept_screen.h"

#include "l10n/app_localizations.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr std::chrono::milliseconds documentOpenFailedDuration{6000};

QLabel *documentLabel(const QFont &font, const QColor &color)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

WizardDocumentAcceptScreen::WizardDocumentAcceptScreen(WizardDocumentInfo document,
                                                       bool alreadyAccepted, WizardData data,
                                                       Next onNext, Back onBack, QWidget *parent)
    : WizardStagePage(document.step, std::move(data), std::move(onNext), std::move(onBack), parent)
    , m_document(std::move(document))
    , m_alreadyAccepted(alreadyAccepted)
    , m_opened(alreadyAccepted)
    , m_scrolledToEnd(alreadyAccepted)
    , m_accepted(alreadyAccepted)
{
    setObjectName(QStringLiteral("WizardDocumentAcceptScreen"));
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // The document card.
    auto *card = new RoundedPanel();
    card->setFill(QColor::fromRgba(Theme::onBrandPanel));
    card->setBorder(QColor(255, 255, 255, 90), 1.0);
    card->setRadius(16.0);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(18, 18, 18, 18);
    cardColumn->setSpacing(10);
    auto *icon = new QLabel();
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("description"), Qt::white, 44));
    cardColumn->addWidget(icon, 0, Qt::AlignHCenter);
    m_cardTitle = documentLabel(Theme::font(18.0 / 14.0, QFont::Bold), Qt::white);
    m_cardTitle->setAlignment(Qt::AlignHCenter);
    cardColumn->addWidget(m_cardTitle);
    m_cardHint = documentLabel(Theme::font(13.0 / 14.0), Qt::white);
    m_cardHint->setAlignment(Qt::AlignHCenter);
    cardColumn->addWidget(m_cardHint);
    m_openButton = new QPushButton();
    m_openButton->setObjectName(QStringLiteral("openDocument"));
    m_openButton->setIcon(
        MaterialIcons::icon(QStringLiteral("open_in_new"), QColor::fromRgb(Theme::accentBlue), 20));
    m_openButton->setMinimumHeight(44);
    m_openButton->setCursor(Qt::PointingHandCursor);
    Theme::styleButton(m_openButton, Theme::ButtonRole::Filled);
    m_openButton->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: #1565C0; border-radius: 22px; "
                       "font-weight: 600; padding: 0 16px; }"));
    connect(m_openButton, &QPushButton::clicked, this, &WizardDocumentAcceptScreen::openExternal);
    cardColumn->addWidget(m_openButton);
    column->addWidget(card);

    // The status line.
    auto *status = new QWidget();
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(4, 0, 4, 0);
    statusRow->setSpacing(10);
    m_statusIcon = new QLabel();
    m_statusIcon->setFixedSize(22, 22);
    statusRow->addWidget(m_statusIcon, 0, Qt::AlignTop);
    m_statusText = documentLabel(Theme::font(13.0 / 14.0), Qt::white);
    statusRow->addWidget(m_statusText, 1);
    column->addWidget(status);

    // The confirmation row.
    m_confirmRow = new RoundedPanel();
    m_confirmRow->setFill(QColor::fromRgba(Theme::onBrandPanel));
    m_confirmRow->setRadius(14.0);
    auto *confirmLine = new QHBoxLayout(m_confirmRow);
    confirmLine->setContentsMargins(12, 10, 14, 10);
    confirmLine->setSpacing(10);
    m_confirm = new QCheckBox();
    m_confirm->setObjectName(QStringLiteral("confirmRead"));
    m_confirm->setChecked(m_accepted);
    connect(m_confirm, &QCheckBox::toggled, this, &WizardDocumentAcceptScreen::setAccepted);
    confirmLine->addWidget(m_confirm, 0, Qt::AlignTop);
    m_confirmText = documentLabel(Theme::font(14.0 / 14.0), Qt::white);
    m_confirmText->setAttribute(Qt::WA_TransparentForMouseEvents);
    confirmLine->addWidget(m_confirmText, 1);
    // A tap anywhere on the row turns the tick over, as on the box itself.
    connect(m_confirmRow, &RoundedPanel::clicked, this, [this] {
        if (m_confirm->isEnabled())
            m_confirm->toggle();
    });
    column->addWidget(m_confirmRow);

    setStageContent(content);
    refreshState();
    retranslate();
}

QString WizardDocumentAcceptScreen::stageTitle(const AppLocalizations &) const
{
    return m_document.title;
}

QString WizardDocumentAcceptScreen::stagePrompt(const AppLocalizations &texts) const
{
    return texts.wizardDocumentPrompt(m_document.title);
}

WizardStageAnswers WizardDocumentAcceptScreen::stageData() const
{
    WizardStageAnswers saved;
    saved.setNumber(m_document.dataField.toStdString(), 1);
    saved.setFlag("scrolled_to_end", m_scrolledToEnd);
    // Local time without a zone, to the millisecond.
    saved.setText("accepted_at_local",
                  Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    return saved;
}

void WizardDocumentAcceptScreen::retranslateStage(const AppLocalizations &texts)
{
    m_cardTitle->setText(m_document.title);
    m_cardHint->setText(texts.wizardDocumentExternalHint());
    m_openButton->setText(texts.wizardDocumentOpenButton(m_document.title));
    m_confirmText->setText(texts.wizardDocumentConfirm(m_document.title));
    m_confirm->setAccessibleName(m_confirmText->text());
    refreshState();
}

void WizardDocumentAcceptScreen::openExternal()
{
    detach(runOpenExternal(), "WIZ");
}

QCoro::Task<> WizardDocumentAcceptScreen::runOpenExternal()
{
    StillShown shown(this);
    const QString url = m_document.url;
    bool launched = false;
    if (std::shared_ptr<Launcher> launcher = PlatformRegistry::instance().find<Launcher>()) {
        const QUrl link(url);
        launched = co_await launcher->launch(link);
    }
    if (launched) {
        if (!shown)
            co_return;
        m_opened = true;
        m_scrolledToEnd = true;
        refreshState();
        co_return;
    }
    // The applicant can still read it: the address goes where a browser can take it.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(url);
    if (!shown)
        co_return;
    m_linkCopied = true;
    refreshState();
    if (const AppLocalizations *texts = AppLocalizations::of(this)) {
        if (Snackbar *snackbar = Snackbar::of(this))
            snackbar->showMessage(texts->wizardDocumentExternalOpenFailed(), Snackbar::Kind::Error,
                                  documentOpenFailedDuration);
    }
}

void WizardDocumentAcceptScreen::setAccepted(bool accepted)
{
    if (!isConfirmUnlocked()) {
        const QSignalBlocker blocker(m_confirm);
        m_confirm->setChecked(m_accepted);
        return;
    }
    m_accepted = accepted;
    refreshShell();
}

void WizardDocumentAcceptScreen::refreshState()
{
    const bool unlocked = isConfirmUnlocked();
    m_confirm->setEnabled(unlocked);
    m_confirmRow->setClickable(unlocked);
    m_confirmRow->setCursor(unlocked ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto *dim = qobject_cast<QGraphicsOpacityEffect *>(m_confirmRow->graphicsEffect());
    if (!unlocked && !dim) {
        dim = new QGraphicsOpacityEffect(m_confirmRow);
        dim->setOpacity(0.45);
        m_confirmRow->setGraphicsEffect(dim);
    } else if (unlocked && dim) {
        m_confirmRow->setGraphicsEffect(nullptr);
    }
    {
        const QSignalBlocker blocker(m_confirm);
        m_confirm->setChecked(m_accepted);
    }
    m_statusIcon->setPixmap(MaterialIcons::pixmap(
        m_opened ? QStringLiteral("check_circle") : QStringLiteral("open_in_new"),
        m_opened ? QColor(0x69, 0xF0, 0xAE) : QColor(0xFF, 0xC1, 0x07), 22));
    if (const AppLocalizations *texts = AppLocalizations::of(this))
        m_statusText->setText(m_opened ? texts->wizardDocumentOpenedOk()
                                       : texts->wizardDocumentExternalHint());
    refreshShell();
}
