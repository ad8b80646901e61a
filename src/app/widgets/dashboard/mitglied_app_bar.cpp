/*
 * Lays a centred group of icon buttons over a coloured bar and puts count badges and dots on some
 * of them. Clicks leave as signals; counts come in through setters. The width band decides the
 * sizes: applyBand() stores icon size and spacing, and placeGroup() and placeMarks() work out the
 * geometry, again after a resize, a new count or a change of direction. Most of these paths also
 * call refreshSeason(), which adds or removes the seasonal decoration.
 */
#include "widgets/dashboard/mitglied_app_bar.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/count_badge.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/width_band_watcher.h"
#include "widgets/seasonal/easter_app_bar_painter.h"
#include "widgets/seasonal/seasonal_background.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr QRgb kAppBarBlue = 0xFF4A90D9;
constexpr QRgb kAppBarBadgeRed = 0xFFF44336;
constexpr QRgb kAppBarOnlineGreen = 0xFF4CAF50;
// An icon button's padding around its icon.
constexpr int kAppBarButtonPadding = 8;

// The index ties this table to m_buttons and to the tips in retranslate(), so a new or moved entry
// must change in all of them. The names also serve as the buttons' object names.
constexpr const char *kAppBarIcons[MitgliedAppBar::actionCount] = {
    "home",           "calendar_month", "local_activity", "forum", "notifications_none",
    "person_outline", "logout"};

// A round mark on a button: filled, optionally with a white ring. Never takes clicks.
class AppBarDot : public QWidget
{
public:
    AppBarDot(QRgb fill, QWidget *parent)
        : QWidget(parent)
        , m_fill(QColor::fromRgb(fill))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setRing(qreal width)
    {
        m_ring = width;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_fill);
        if (m_ring > 0.0) {
            painter.setPen(QPen(Qt::white, m_ring));
            // A pen is centred on the outline it draws, so the ellipse is moved in by half the
            // ring. With a ring of 2.0 it shrinks by 1.0 on each side and the ring ends at the
            // widget's edge instead of being cut off.
            const qreal half = m_ring / 2.0;
            painter.drawEllipse(QRectF(rect()).adjusted(half, half, -half, -half));
        } else {
            // Without a ring the pen must be switched off, or the painter would add its default
            // outline.
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(rect()));
        }
    }

private:
    QColor m_fill;
    qreal m_ring = 0.0;
};

} // namespace

MitgliedAppBar::MitgliedAppBar(QWidget *parent)
    : AppBar(QString(), parent)
{
    setObjectName(QStringLiteral("MitgliedAppBar"));
    setColors(QColor::fromRgb(kAppBarBlue), Qt::white);
    setFixedHeight(barHeight);

    m_group = new QWidget(this);
    auto *row = new QHBoxLayout(m_group);
    row->setContentsMargins(0, 0, 0, 0);
    // The buttons get their icons at the size of the window's band at once: icons drawn at
    // another size first would be thrown away unseen.
    const int firstIconSize = iconSizeFor(WidthBands::of(this));
    for (int i = 0; i < actionCount; ++i) {
        QToolButton *button = MaterialIcons::toolButton(
            QString::fromLatin1(kAppBarIcons[i]), QString(), Qt::white, m_group, firstIconSize);
        button->setObjectName(QString::fromLatin1(kAppBarIcons[i]));
        m_buttons[i] = button;
        row->addWidget(button);
    }
    connect(button(Action::Home), &QToolButton::clicked, this, &MitgliedAppBar::homeRequested);
    connect(button(Action::Calendar), &QToolButton::clicked, this,
            &MitgliedAppBar::calendarRequested);
    connect(button(Action::Tickets), &QToolButton::clicked, this,
            &MitgliedAppBar::ticketsRequested);
    connect(button(Action::Chat), &QToolButton::clicked, this, &MitgliedAppBar::chatRequested);
    connect(button(Action::Notifications), &QToolButton::clicked, this,
            &MitgliedAppBar::notificationsRequested);
    connect(button(Action::Profile), &QToolButton::clicked, this,
            &MitgliedAppBar::profileRequested);
    connect(button(Action::Logout), &QToolButton::clicked, this, &MitgliedAppBar::logoutRequested);

    // Each badge is a child of its button, so it moves with the button and placeMarks() can use
    // the button's own coordinates.
    const auto makeBadge = [](QToolButton *anchor) {
        auto *badge = new CountBadge(anchor);
        badge->setMaximum(9);
        badge->setColors(QColor::fromRgb(kAppBarBadgeRed), Qt::white);
        return badge;
    };
    m_terminBadge = makeBadge(button(Action::Calendar));
    m_ticketBadge = makeBadge(button(Action::Tickets));
    m_chatBadge = makeBadge(button(Action::Chat));
    m_onlineDot = new AppBarDot(kAppBarOnlineGreen, button(Action::Chat));
    m_notificationDot = new AppBarDot(kAppBarBadgeRed, button(Action::Notifications));

    m_bandWatcher = new WidthBandWatcher(this);
    // The watcher reports later changes only, so the present band is applied by hand on the next
    // line. The badges and dots must exist by then, as applyBand() sets their fonts and ring and
    // places them.
    connect(m_bandWatcher, &WidthBandWatcher::bandChanged, this, &MitgliedAppBar::applyBand);
    applyBand(m_bandWatcher->band());
    refreshSeason();
    retranslate();
}

void MitgliedAppBar::setUnreadChatCount(int count)
{
    m_chatCount = count;
    m_chatBadge->setCount(count);
    // The green dot and the unread count take turns on the chat button: the dot shows at 0 and
    // goes away from 1 on.
    m_onlineDot->setVisible(count < 1);
    // The badge's width depends on its text, so it is placed again after the count is set, not
    // before.
    placeMarks();
    refreshSeason();
}

void MitgliedAppBar::setUnreadTicketCount(int count)
{
    m_ticketCount = count;
    m_ticketBadge->setCount(count);
    placeMarks();
    refreshSeason();
}

void MitgliedAppBar::setPendingTerminCount(int count)
{
    m_terminCount = count;
    m_terminBadge->setCount(count);
    placeMarks();
    refreshSeason();
}

void MitgliedAppBar::refreshSeason()
{
    const bool season = SeasonalBackground::isEasterSeason();
    // The decoration is touched only when the season has changed. That makes the call cheap enough
    // to repeat on counts, showing, band changes and translation.
    if (season == hasBackgroundDecoration())
        return;
    if (season)
        setBackgroundDecoration([](QPainter &painter, const QSizeF &area) {
            // The painter object is made anew for each drawing, so the decoration keeps no state
            // and captures nothing from the bar.
            EasterAppBarPainter().paint(painter, area);
        });
    else
        setBackgroundDecoration({});
}

int MitgliedAppBar::iconSizeFor(WidthBand band)
{
    // With the padding of 8 on both sides these sizes give buttons of 38, 42 and 46 px.
    return WidthBands::pick(band, 22, 26, 30);
}

int MitgliedAppBar::spacingFor(WidthBand band)
{
    return WidthBands::pick(band, 4, 6, 8);
}

QString MitgliedAppBar::badgeText(Action action) const
{
    // Only three actions carry a count; for the others the result is empty.
    switch (action) {
    case Action::Calendar:
        return m_terminBadge->displayText();
    case Action::Tickets:
        return m_ticketBadge->displayText();
    case Action::Chat:
        return m_chatBadge->displayText();
    default:
        return QString();
    }
}

bool MitgliedAppBar::chatOnlineDotShown() const
{
    // This reads the dot's own flag, so a bar that is merely off screen does not change the
    // answer.
    return !m_onlineDot->isHidden();
}

bool MitgliedAppBar::notificationDotShown() const
{
    return !m_notificationDot->isHidden();
}

void MitgliedAppBar::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    const QString tips[actionCount] = {
        l10n->overview(), l10n->appointments(),  l10n->reportProblemTooltip(),
        l10n->liveChat(), l10n->notifications(), l10n->myProfile(),
        l10n->logout()};
    for (int i = 0; i < actionCount; ++i)
        MaterialIcons::setToolTip(m_buttons[i], tips[i]);
    refreshSeason();
}

QSize MitgliedAppBar::sizeHint() const
{
    // The group's layout knows the width of all buttons with their spacing; the height is the
    // fixed one of the bar.
    return QSize(m_group->sizeHint().width(), barHeight);
}

QSize MitgliedAppBar::minimumSizeHint() const
{
    // A minimum width of 0 keeps the buttons from setting a lower limit to the window's width.
    return QSize(0, barHeight);
}

void MitgliedAppBar::showEvent(QShowEvent *event)
{
    AppBar::showEvent(event);
    // The bar may have been built before it was put into its window, so the band is asked for
    // again when it is shown.
    applyBand(WidthBands::of(this));
    refreshSeason();
}

void MitgliedAppBar::resizeEvent(QResizeEvent *event)
{
    AppBar::resizeEvent(event);
    placeGroup();
}

bool MitgliedAppBar::event(QEvent *event)
{
    const bool handled = AppBar::event(event);
    // The group is placed by hand, so a layout request has to lead to a new placement here. On a
    // change of direction the button row mirrors itself, but the marks need placeMarks().
    if (event->type() == QEvent::LayoutRequest)
        placeGroup();
    else if (event->type() == QEvent::LayoutDirectionChange)
        placeMarks();
    return handled;
}

void MitgliedAppBar::applyBand(WidthBand band)
{
    const int iconSize = iconSizeFor(band);
    // The first button stands for all, as they share one size. If it already has the right size,
    // the icons are not drawn again; the rest of the method still runs.
    const bool newIcons = iconSize != m_buttons[0]->iconSize().width();
    m_iconSize = iconSize;
    m_spacing = spacingFor(band);
    const int side = m_iconSize + 2 * kAppBarButtonPadding;
    for (int i = 0; i < actionCount; ++i) {
        if (newIcons) {
            m_buttons[i]->setIcon(
                MaterialIcons::icon(QString::fromLatin1(kAppBarIcons[i]), Qt::white, m_iconSize));
            m_buttons[i]->setIconSize(QSize(m_iconSize, m_iconSize));
        }
        // The fixed side is what placeMarks() assumes as each button's box, so both must use the
        // same sum of icon size and padding.
        m_buttons[i]->setFixedSize(side, side);
    }
    m_group->layout()->setSpacing(m_spacing);
    const bool large = largeBadges();
    // The three badges share one font, taken from the chat badge. It has to be set before
    // placeMarks(), which measures the texts with it.
    QFont badgeFont = m_chatBadge->font();
    badgeFont.setPixelSize(large ? 11 : 9);
    badgeFont.setBold(true);
    for (CountBadge *badge : {m_terminBadge, m_ticketBadge, m_chatBadge})
        badge->setFont(badgeFont);
    // The member is a plain widget pointer; the cast holds because the constructor creates an
    // AppBarDot for it.
    static_cast<AppBarDot *>(m_onlineDot)->setRing(large ? 2.0 : 1.5);
    m_group->adjustSize();
    placeGroup();
    placeMarks();
    refreshSeason();
}

void MitgliedAppBar::placeGroup()
{
    // Two equal free spaces at both ends: the group sits in the middle of the bar.
    const QSize group = m_group->sizeHint();
    // If the bar is narrower than the group, the position turns negative and the group overhangs
    // equally at both ends: width 300 and group 320 give -10.
    m_group->setGeometry((width() - group.width()) / 2, (height() - group.height()) / 2,
                         group.width(), group.height());
    m_group->raise();
}

void MitgliedAppBar::placeMarks()
{
    // The marks lie on their buttons and never change the buttons' size.
    const bool large = largeBadges();
    const int side = m_iconSize + 2 * kAppBarButtonPadding;
    const QRect box(0, 0, side, side);
    const auto place = [&](QWidget *mark, const QRect &logical) {
        // Positions are worked out for left-to-right and mirrored here when needed. In a box of
        // 38, a badge of width 16 at x 20 moves to x 2; its height above the icon stays the same.
        mark->setGeometry(QStyle::visualRect(layoutDirection(), box, logical));
        mark->raise();
    };
    const int minimum = large ? 20 : 16;
    const int inset = large ? 4 : 2;
    const int offset = large ? 4 : 2;
    for (CountBadge *badge : {m_terminBadge, m_ticketBadge, m_chatBadge}) {
        const int textWidth = QFontMetrics(badge->font()).horizontalAdvance(badge->displayText());
        // Short texts get the minimum width, which equals the height, so the badge is square. With
        // the small sizes a text of 5 px needs 9 and gets 16, while one of 14 px gets 18.
        const int w = std::max(minimum, textWidth + 2 * inset);
        // The right edge stays put and a wider badge grows to the left: with side 38 and offset 2,
        // width 16 starts at 20 and width 18 at 18.
        place(badge, QRect(side - offset - w, offset, w, minimum));
    }
    const int dot = large ? 12 : 10;
    const int dotOffset = large ? 8 : 6;
    // The online dot sits in the lower corner, clear of the badge in the upper one. With side 38
    // and the small sizes it starts at 38 - 6 - 10 = 22 both ways.
    place(m_onlineDot, QRect(side - dotOffset - dot, side - dotOffset - dot, dot, dot));
    // This dot has one size and one distance for all bands, so only its horizontal position
    // follows the button's side.
    place(m_notificationDot, QRect(side - 6 - 10, 6, 10, 10));
}
