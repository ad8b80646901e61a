#include "widgets/updates/changelog_dialog.h"

#include "l10n/app_localizations.h"
#include "services/updates/changelog_request.h"
#include "utils/coro/detach.h"
#include "utils/iso_date_time.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/updates/changelog_version_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor changelogBackground(0x1A, 0x1C, 0x20);

void changelogSetTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// What the list shows for an entry it cannot show.
QWidget *changelogPlaceholder(QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("changelogPlaceholder"));
    box->setStyleSheet(QStringLiteral(
        "#changelogPlaceholder { background: rgba(229,57,53,40); border: 1px solid #E53935; "
        "border-radius: 12px; }"));
    box->setMinimumHeight(48);
    auto *layout = new QHBoxLayout(box);
    auto *icon = new QLabel(box);
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("error_outline"),
                                          QColor::fromRgb(Theme::errorRed), 24, 2.0));
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    layout->addWidget(icon, 0, Qt::AlignCenter);
    return box;
}

} // namespace

ChangelogDialog::ChangelogDialog(QWidget *parent)
    : ChangelogDialog(Loader(ChangelogRequest::fetch), parent)
{}

ChangelogDialog::ChangelogDialog(Loader loader, QWidget *parent)
    : AppDialog(parent)
    , m_loader(std::move(loader))
{
    const QColor blue = QColor::fromRgb(Theme::accentBlue);
    // A dark dialog: its own palette, so text, scroll bars and the load views follow.
    QPalette dark = palette();
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, changelogBackground);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, Qt::white);
    dark.setColor(QPalette::Mid, QColor(255, 255, 255, 60));
    setPalette(dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout();
    header->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("history"), blue, 28, 2.0));
    icon->setFixedSize(28, 28);
    icon->setScaledContents(true);
    header->addWidget(icon);
    m_title = new QLabel(this);
    m_title->setFont(Theme::font(22.0 / 14.0, QFont::Bold));
    m_title->setWordWrap(true);
    m_title->setMinimumWidth(1);
    header->addWidget(m_title, 1);
    m_close = MaterialIcons::toolButton(QStringLiteral("close"), QString(), Qt::white, this);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(m_close);
    layout->addLayout(header);

    m_lastUpdatedLabel = new QLabel(this);
    m_lastUpdatedLabel->setFont(Theme::font(12.0 / 14.0));
    changelogSetTextColor(m_lastUpdatedLabel, QColor(255, 255, 255, 150));
    m_lastUpdatedLabel->hide();
    layout->addWidget(m_lastUpdatedLabel);

    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,40);"));
    layout->addWidget(divider);

    m_content = new QStackedWidget();
    m_empty = new QLabel(m_content);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    changelogSetTextColor(m_empty, QColor(255, 255, 255, 180));
    m_content->addWidget(m_empty);
    auto *scroll = new QScrollArea(m_content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget();
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 8, 0);
    m_listLayout->setSpacing(12);
    scroll->setWidget(m_list);
    // setWidget turns the background on; the cards lie on the dialog's own.
    m_list->setAutoFillBackground(false);
    m_content->addWidget(scroll);

    m_body = new LoadStateView(m_content, this);
    connect(m_body, &LoadStateView::retryRequested, this, [this] { auto run = loadChangelog(); });
    layout->addWidget(m_body, 1);

    retranslate();
    detach(loadChangelog(), "UPDATE");
}

void ChangelogDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, changelogBackground);
}

void ChangelogDialog::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    setWindowTitle(l10n->versionHistory());
    m_title->setText(l10n->versionHistory());
    MaterialIcons::setToolTip(m_close, l10n->close());
    m_empty->setText(l10n->noVersionHistory());
    if (m_lastUpdated)
        m_lastUpdatedLabel->setText(l10n->lastUpdated(formatDate(*m_lastUpdated)));
}

QString ChangelogDialog::formatDate(const QString &text)
{
    return IsoDateTime::formatText(text, u"d.M.yyyy", IsoDateTime::Shown::Utc);
}

QList<ChangelogVersionCard *> ChangelogDialog::cards() const
{
    return m_list->findChildren<ChangelogVersionCard *>(Qt::FindDirectChildrenOnly);
}

QCoro::Task<> ChangelogDialog::loadChangelog()
{
    StillShown shown(this);
    const AppLocalizations *l10n = AppLocalizations::of(this);
    const QString failedText =
        l10n ? l10n->failedLoadChangelog() : QStringLiteral("Failed to load changelog");
    m_isLoading = true;
    m_error.reset();
    showState();

    ServiceAnswer<ChangelogAnswer> answer = co_await m_loader();
    if (!shown)
        co_return;
    std::optional<QString> error;
    if (!answer) {
        // The refusal's own text, else what went wrong after the dialog's sentence.
        if (answer.refused())
            error = answer.failure().message().value_or(failedText);
        else
            error = failedText + QStringLiteral(": ") + answer.failure().text();
    }
    m_isLoading = false;
    m_error = error;
    if (!error) {
        m_versions = std::move(answer->versions);
        m_lastUpdated = answer->lastUpdated;
        buildVersionList();
    }
    showState();
}

void ChangelogDialog::buildVersionList()
{
    for (QWidget *old : m_list->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete old;
    while (m_listLayout->count() > 0)
        delete m_listLayout->takeAt(0);
    m_placeholders = 0;
    for (qsizetype i = 0; i < m_versions.size(); ++i) {
        if (const std::optional<ChangelogVersion> &entry = m_versions[i]) {
            m_listLayout->addWidget(new ChangelogVersionCard(*entry, i == 0, m_list));
        } else {
            ++m_placeholders;
            m_listLayout->addWidget(changelogPlaceholder(m_list));
        }
    }
    m_listLayout->addStretch();
}

void ChangelogDialog::showState()
{
    m_lastUpdatedLabel->setVisible(!m_isLoading && !m_error && m_lastUpdated.has_value());
    retranslate();
    if (m_isLoading) {
        m_body->showLoading();
    } else if (m_error) {
        m_body->showError(*m_error);
    } else {
        m_content->setCurrentIndex(m_versions.isEmpty() ? 0 : 1);
        m_body->showContent();
    }
}
