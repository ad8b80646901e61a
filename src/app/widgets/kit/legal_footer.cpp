#include "widgets/kit/legal_footer.h"

#include "l10n/app_localizations.h"
#include "services/core/daily_update_check.h"
#include "services/core/logger_service.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "widgets/kit/app_updates.h"
#include "widgets/kit/in_app_browser.h"
#include "widgets/kit/legal_links.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
constexpr int kFooterLinkPixels = 12;
const QColor kFooterGrey(0x61, 0x61, 0x61);
const QColor kFooterDividerGrey(0x61, 0x61, 0x61);
const QColor kFooterGreen(0x43, 0xA0, 0x47);

QPushButton *footerLinkButton(const QString &label, QWidget *parent)
{
    auto *link = new QPushButton(label, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = Theme::font();
    font.setPixelSize(kFooterLinkPixels);
    font.setUnderline(true);
    link->setFont(font);
    link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 4px; color: %1; "
                                       "background: transparent; }"
                                       "QPushButton:hover, QPushButton:focus { background: "
                                       "rgba(0,0,0,0.07); border-radius: 4px; }")
                            .arg(kFooterGrey.name()));
    return link;
}

QLabel *footerDivider(QWidget *parent)
{
    auto *divider = new QLabel(QStringLiteral("|"), parent);
    QFont font = Theme::font();
    font.setPixelSize(kFooterLinkPixels);
    divider->setFont(font);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(kFooterDividerGrey.name()));
    return divider;
}

QString footerText(const AppLocalizations *texts, QString (AppLocalizations::*getter)() const,
                   const char *fallback)
{
    return texts ? (texts->*getter)() : QString::fromUtf8(fallback);
}
} // namespace

LegalFooter::LegalFooter(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LegalFooter"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(2);

    auto *first = new QHBoxLayout();
    first->setSpacing(6);
    first->addStretch();
    m_rights = new QLabel(this);
    QFont small = Theme::font();
    small.setPixelSize(11);
    m_rights->setFont(small);
    m_rights->setStyleSheet(QStringLiteral("color: %1;").arg(kFooterGrey.name()));
    first->addWidget(m_rights);
    first->addWidget(footerDivider(this));
    m_version = footerLinkButton(QString(), this);
    m_version->setObjectName(QStringLiteral("FooterVersionLink"));
    QFont versionFont = m_version->font();
    versionFont.setPixelSize(11);
    m_version->setFont(versionFont);
    first->addWidget(m_version);
    m_updateButton =
        MaterialIcons::toolButton(QStringLiteral("refresh"), QString(), kFooterGrey, this, 18);
    m_updateButton->setObjectName(QStringLiteral("FooterUpdateButton"));
    first->addWidget(m_updateButton);
    m_updateProgress = new ProgressRing(16, this);
    m_updateProgress->setColor(kFooterGrey);
    m_updateProgress->hide();
    first->addWidget(m_updateProgress);
    first->addStretch();
    column->addLayout(first);

    // The legal links on one line; when the bar is narrower, the whole line shrinks.
    m_linksRow = new QWidget(this);
    m_linksRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *links = new QHBoxLayout(m_linksRow);
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(4);
    links->addStretch();
    bool firstLink = true;
    // Fixed German labels, the same in every language.
    for (const LegalLink &page : LegalLink::legalFooter()) {
        if (!firstLink) {
            QLabel *divider = footerDivider(m_linksRow);
            m_dividers.append(divider);
            links->addWidget(divider);
        }
        firstLink = false;
        const QString label = QString::fromUtf8(page.germanLabel);
        QPushButton *link = footerLinkButton(label, m_linksRow);
        const QUrl url = page.url();
        connect(link, &QPushButton::clicked, this,
                [this, label, url] { InAppBrowser::open(this, label, url); });
        m_links.append(link);
        links->addWidget(link);
    }
    links->addStretch();
    column->addWidget(m_linksRow);

    connect(m_version, &QPushButton::clicked, this, &LegalFooter::showChangelog);
    connect(m_updateButton, &QToolButton::clicked, this,
            [this] { detach(checkForUpdates(false), "UPDATE"); });

    retranslate();
    refreshUpdateButton();
    // After the footer is in its page, so a late answer finds it on screen.
    QTimer::singleShot(0, this, [this] { detach(checkOncePerDay(), "UPDATE"); });
}

void LegalFooter::retranslate()
{
    AppUpdates *updates = AppUpdates::find();
    m_rights->setText(QStringLiteral("© %1 KALVORO e.V").arg(Clock::today().year()));
    m_version->setText(QStringLiteral("v") + (updates ? updates->currentVersion() : QString()));
    refreshUpdateButton();
}

QString LegalFooter::updateIcon() const
{
    if (m_isCheckingUpdate)
        return QString();
    return m_updateAvailable ? QStringLiteral("system_update") : QStringLiteral("refresh");
}

QCoro::Task<> LegalFooter::checkOncePerDay()
{
    StillShown shown(this);
    const ServiceAnswer<bool> due = co_await DailyUpdateCheck::claim();
    if (!due) {
        LoggerService::instance().warning(QStringLiteral("Daily update check skipped: ")
                                              + due.failure().text(),
                                          QStringLiteral("UPDATE"));
        co_return;
    }
    if (!due.value() || !shown)
        co_return;
    detach(checkForUpdates(true), "UPDATE");
}

QCoro::Task<> LegalFooter::checkForUpdates(bool silent)
{
    if (m_isCheckingUpdate)
        co_return;
    StillShown shown(this);
    m_isCheckingUpdate = true;
    refreshUpdateButton();
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!silent)
        Snackbar::showProgress(
            this,
            footerText(texts, &AppLocalizations::searchingForUpdates, "Suche nach Updates..."), 2s);
    LoggerService &logger = LoggerService::instance();
    logger.info(QStringLiteral("Checking for updates..."), QStringLiteral("UPDATE"));
    const ServiceAnswer<std::optional<AppUpdates::Offer>> checked = co_await AppUpdates::check();
    if (!checked) {
        logger.error(QStringLiteral("Update check failed: ") + checked.failure().text(),
                     QStringLiteral("UPDATE"));
        if (!shown)
            co_return;
        m_isCheckingUpdate = false;
        refreshUpdateButton();
        // A check that could not be made is reported as such, never as "up to date".
        if (!silent)
            Snackbar::showError(this,
                                footerText(AppLocalizations::of(this),
                                           &AppLocalizations::updateCheckError,
                                           "Fehler bei der Update-Prufung"),
                                3s);
        co_return;
    }
    if (!shown)
        co_return;
    m_isCheckingUpdate = false;
    if (const std::optional<AppUpdates::Offer> &offer = checked.value()) {
        logger.info(QStringLiteral("Update available: ") + offer->version,
                    QStringLiteral("UPDATE"));
        m_updateAvailable = true;
        refreshUpdateButton();
        if (!silent && offer->makeDialog) {
            if (Navigator *navigator = Navigator::of(this)) {
                if (QDialog *dialog = offer->makeDialog())
                    navigator->showDialog(dialog, DialogOptions{!offer->forceUpdate});
            }
        }
        co_return;
    }
    refreshUpdateButton();
    if (!silent) {
        logger.info(QStringLiteral("No updates available"), QStringLiteral("UPDATE"));
        Snackbar::showSuccess(this,
                              footerText(AppLocalizations::of(this), &AppLocalizations::appUpToDate,
                                         "Die App ist auf dem neuesten Stand"),
                              3s);
    }
}

void LegalFooter::paintEvent(QPaintEvent *)
{
    // The light grey bar with a thin line along its top edge.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
    painter.fillRect(QRect(0, 0, width(), 1), QColor(0xE0, 0xE0, 0xE0));
}

void LegalFooter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLinksRow();
}

void LegalFooter::showChangelog()
{
    AppUpdates *updates = AppUpdates::find();
    QDialog *dialog = updates ? updates->makeChangelogDialog() : nullptr;
    Navigator *navigator = Navigator::of(this);
    if (!dialog || !navigator) {
        delete dialog;
        LoggerService::instance().warning(QStringLiteral("No version history to show"),
                                          QStringLiteral("UPDATE"));
        return;
    }
    navigator->showDialog(dialog, DialogOptions{true});
}

void LegalFooter::refreshUpdateButton()
{
    m_updateButton->setVisible(!m_isCheckingUpdate);
    m_updateProgress->setVisible(m_isCheckingUpdate);
    if (!m_isCheckingUpdate) {
        const bool green = m_updateAvailable;
        m_updateButton->setIcon(
            MaterialIcons::icon(updateIcon(), green ? kFooterGreen : kFooterGrey, 18));
    }
    // The button names what a press does now: show the update that was found, or look for one.
    const AppLocalizations *texts = AppLocalizations::of(this);
    MaterialIcons::setToolTip(
        m_updateButton,
        m_updateAvailable
            ? footerText(texts, &AppLocalizations::updateAvailable, "Update verfügbar")
            : footerText(texts, &AppLocalizations::checkForUpdates, "Nach Updates suchen"));
}

void LegalFooter::fitLinksRow()
{
    const int available = m_linksRow->width();
    if (available <= 0)
        return;
    auto applyPixels = [this](int pixels) {
        for (QPushButton *link : std::as_const(m_links)) {
            QFont font = link->font();
            font.setPixelSize(pixels);
            link->setFont(font);
        }
        for (QLabel *divider : std::as_const(m_dividers)) {
            QFont font = divider->font();
            font.setPixelSize(pixels);
            divider->setFont(font);
        }
    };
    int pixels = kFooterLinkPixels;
    applyPixels(pixels);
    // Text does not shrink quite in proportion (padding, rounding): step down until it fits.
    while (pixels > 6 && m_linksRow->layout()->sizeHint().width() > available)
        applyPixels(--pixels);
}
