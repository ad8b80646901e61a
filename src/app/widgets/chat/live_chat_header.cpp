/*
 * Shows who is on the support side and keeps that current by polling. A timer tick or
 * startPolling() launches a coroutine that asks the chat client, stores the answer in the online
 * flag, name and last-seen seconds, and calls refresh(), which redraws avatar, title and subtitle
 * from those three. setSupport() feeds the same state directly. Code that changes one of these
 * fields has to call refresh() afterwards, or the labels keep the old state. Button clicks are
 * passed on as signals.
 */
#include "widgets/chat/live_chat_header.h"

#include "l10n/app_localizations.h"
#include "services/chat/live_chat_client.h"
#include "services/core/logger_service.h"
#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "widgets/chat/live_chat_format.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/still_shown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPixmap liveChatAvatar(bool online)
{
    const qreal ratio = 2.0;
    // The pixmap holds 88 by 88 real pixels but is drawn in 44 by 44 logical units, which keeps it
    // sharp on high-density screens. The coordinates below are logical.
    QPixmap pixmap(QSize(44, 44) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient violet(0, 0, 40, 40);
    violet.setColorAt(0, QColor(0x95, 0x75, 0xCD));
    violet.setColorAt(1, QColor(0x5E, 0x35, 0xB1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(violet);
    painter.drawEllipse(QRectF(2, 2, 40, 40));
    MaterialIcons::paint(painter, QRectF(10, 10, 24, 24), QStringLiteral("support_agent"),
                         Qt::white);
    painter.setBrush(online ? QColor(0x43, 0xA0, 0x47) : QColor(0x9E, 0x9E, 0x9E));
    // The white outline sets the status dot apart from the violet disc it overlaps.
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRectF(30, 30, 12, 12));
    return pixmap;
}

} // namespace

LiveChatHeader::LiveChatHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_avatar = new QLabel(this);
    m_avatar->setFixedSize(44, 44);
    row->addWidget(m_avatar);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = new QLabel(this);
    // The title can hold a name from the server. Plain text keeps QLabel from reading markup in
    // it, which its default automatic format would do.
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_subtitle = new QLabel(this);
    m_subtitle->setTextFormat(Qt::PlainText);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    // The stretch gives the titles all spare width, which pushes the buttons to the right edge.
    row->addLayout(titles, 1);
    const QColor ink(0x5E, 0x35, 0xB1);
    m_callButton = MaterialIcons::toolButton(QStringLiteral("call"), QString(), ink, this);
    m_videoButton = MaterialIcons::toolButton(QStringLiteral("videocam"), QString(), ink, this);
    m_closeButton = MaterialIcons::toolButton(QStringLiteral("close"), QString(),
                                              QColor(0x61, 0x61, 0x61), this);
    row->addWidget(m_callButton);
    row->addWidget(m_videoButton);
    row->addWidget(m_closeButton);
    connect(m_callButton, &QToolButton::clicked, this, &LiveChatHeader::callRequested);
    connect(m_videoButton, &QToolButton::clicked, this, &LiveChatHeader::videoRequested);
    connect(m_closeButton, &QToolButton::clicked, this, &LiveChatHeader::closeRequested);
    m_timer = AppTimer::create(this);
    connect(m_timer, &AppTimer::timeout, this, [this] {
        // A tick is skipped while an earlier request is still waiting, so slow answers don't pile
        // up.
        if (!m_loading)
            detach(loadSupportStatus(), "CHAT");
    });
    // Gives the labels their first content, the offline look. Without translations yet the
    // subtitle is empty, until retranslate() runs refresh() again.
    refresh();
}

void LiveChatHeader::startPolling()
{
    // Asked at once because the timer first fires after a full interval.
    detach(loadSupportStatus(), "CHAT");
    m_timer->start(supportStatusInterval);
}

void LiveChatHeader::stopPolling()
{
    // Stops further ticks only. A request already under way goes on, and its answer is still
    // applied.
    m_timer->stop();
}

QCoro::Task<> LiveChatHeader::loadSupportStatus()
{
    // Taken before the wait and tested after it, because the widget can go away while the
    // coroutine is suspended. Members may be touched again only once the test has passed.
    StillShown shown(this);
    m_loading = true;
    const ServiceAnswer<SupportStatus> status = co_await LiveChatClient::supportStatus();
    if (!shown)
        co_return;
    m_loading = false;
    if (status) {
        m_online = status->anyOnline;
        // Without a name in the answer the previous one stays, so supportName() can still give the
        // last person seen while the title reads "Support".
        if (status->adminName)
            m_name = LiveChatFormat::formatNameWithInitials(*status->adminName);
        // Online: no "last seen"; offline without a recent admin: the last figure stays.
        if (m_online || status->adminName)
            m_seconds = status->secondsSinceActive;
        // The three values go into one arg() call, which fills all places in a single pass; a "%3"
        // inside a name is therefore not replaced.
        LoggerService::instance().debug(
            QStringLiteral("LiveChat: Support status loaded - online: %1, name: %2, "
                           "seconds: %3")
                .arg(m_online ? QStringLiteral("true") : QStringLiteral("false"), m_name,
                     m_seconds ? QString::number(*m_seconds) : QStringLiteral("null")),
            QStringLiteral("CHAT"));
        refresh();
    } else if (!status.refused()) {
        // A refused answer is passed over without a log entry. After either kind of failure the
        // header keeps showing the last known status.
        LoggerService::instance().error(QStringLiteral("LiveChat: _loadSupportStatus error: ")
                                            + status.failure().text(),
                                        QStringLiteral("CHAT"));
    }
}

void LiveChatHeader::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    MaterialIcons::setToolTip(m_callButton, texts->callSupport());
    MaterialIcons::setToolTip(m_videoButton, texts->camera());
    MaterialIcons::setToolTip(m_closeButton, texts->close());
    // The subtitle's wording is translated too, and it is set only in refresh().
    refresh();
}

void LiveChatHeader::setSupport(bool online, const QString &name,
                                std::optional<qint64> secondsSinceActivity)
{
    // All three values are replaced, including the seconds when none are given. The name is taken
    // as it is, without shortening to initials, and a later poll answer can overwrite it.
    m_online = online;
    m_name = name;
    m_seconds = secondsSinceActivity;
    refresh();
}

void LiveChatHeader::setCallButtons(bool shown, bool enabled)
{
    m_callButton->setVisible(shown);
    m_videoButton->setVisible(shown);
    m_callButton->setEnabled(enabled);
    m_videoButton->setEnabled(enabled);
}

void LiveChatHeader::refresh()
{
    m_avatar->setPixmap(liveChatAvatar(m_online));
    // Offline, the fixed word replaces the name, although m_name is kept.
    m_title->setText(m_online ? m_name : QStringLiteral("Support"));
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (m_online) {
        m_subtitle->setText(texts ? texts->online() : QStringLiteral("Online"));
        m_subtitle->setStyleSheet(QStringLiteral("color: #1B5E20;"));
    } else {
        m_subtitle->setText(LiveChatFormat::formatLastSeen(texts, m_seconds));
        m_subtitle->setStyleSheet(QStringLiteral("color: #666666;"));
    }
}
