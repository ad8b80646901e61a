/*
 * Shows the member's registered devices and login sessions as cards in a scroll area, or a spinner
 * in its place while loading. setEntries stores both lists and has rebuild make the whole column
 * anew, so the cards have no update path of their own. Static helpers turn a device's fields into
 * icon, caption rows and security badges, and the card functions lay these out. The widget sends
 * no requests: a session's logout button emits revokeRequested with the session id, and new
 * content comes in through setEntries. The loading state is separate and is changed by setLoading
 * alone.
 */
#include "widgets/dashboard/mitglieder_device_widget.h"

#include "utils/clock.h"
#include "utils/iso_date_time.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/flow_layout.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// Written as 0xAARRGGBB. QColor::fromRgb ignores the alpha byte and gives an opaque colour, so
// transparency has to be added through deviceAlpha.
constexpr QRgb kDeviceGreen = 0xFF4CAF50;
constexpr QRgb kDeviceGrey = 0xFF9E9E9E;
constexpr QRgb kDeviceBlue = 0xFF2196F3;
constexpr QRgb kDeviceCaptionGrey = 0xFF757575;
constexpr QRgb kDeviceLogoutRed = 0xFFD32F2F;

QColor deviceAlpha(QRgb rgb, qreal alpha)
{
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(float(alpha));
    return color;
}

// Changes a copy of the widget's palette and sets it back, so the other colour roles stay. It
// suits widgets that draw their text in WindowText, as QLabel does.
void deviceTextColor(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    widget->setPalette(palette);
}

QLabel *deviceIcon(const QString &name, QRgb color, int size, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setFixedSize(size, size);
    // Fits the pixmap to the fixed square, whatever its own pixel size is.
    icon->setScaledContents(true);
    icon->setPixmap(MaterialIcons::pixmap(name, QColor::fromRgb(color), size, 2.0));
    return icon;
}

// A small bold text in its colour on the same colour, faint.
QLabel *deviceBadge(const QString &text, QRgb color, QWidget *parent)
{
    QLabel *badge = PlainText::label(text, parent);
    badge->setFont(Theme::font(11.0 / 14.0, QFont::Bold));
    badge->setContentsMargins(8, 2, 8, 2);
    const QColor ground = deviceAlpha(color, 0.15);
    // The ground goes in as four numbers, the text as a name. For kDeviceGreen that is
    // rgba(76,175,80,38) and #4caf50: an alpha of 0.15 is 38 on the scale to 255.
    badge->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); color: %5; "
                                        "border-radius: 8px; }")
                             .arg(ground.red())
                             .arg(ground.green())
                             .arg(ground.blue())
                             .arg(ground.alpha())
                             .arg(QColor::fromRgb(color).name()));
    return badge;
}

QFrame *deviceDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(0,0,0,25);"));
    return divider;
}

// The parent must not be null, since the fill comes from its palette. Fill and border colour are
// read when the card is made, so a change of theme reaches the cards with the next rebuild.
RoundedPanel *deviceCardPanel(QWidget *parent)
{
    auto *card = new RoundedPanel(parent);
    card->setFill(parent->palette().color(QPalette::Base));
    card->setBorder(Theme::scheme().outlineVariant, 1.0);
    card->setRadius(12);
    return card;
}

// The fixed widths of emoji and caption, 22 and 120 px, line up the values of all rows in a card.
// The value takes the rest of the line and is shortened to one line when it is too long.
void addDeviceInfoRow(QVBoxLayout *rows, const MitgliederDeviceWidget::InfoRow &info,
                      QWidget *parent)
{
    auto *line = new QHBoxLayout();
    line->setSpacing(8);
    QLabel *emoji = PlainText::label(info.emoji, parent);
    emoji->setFixedWidth(22);
    line->addWidget(emoji);
    QLabel *caption = PlainText::label(info.caption, parent);
    caption->setFixedWidth(120);
    deviceTextColor(caption, kDeviceCaptionGrey);
    line->addWidget(caption);
    auto *value = new ElidedLabel(info.value, parent);
    value->setMaxLines(1);
    value->setObjectName(QStringLiteral("infoValue"));
    line->addWidget(value, 1);
    rows->addLayout(line);
}

} // namespace

MitgliederDeviceWidget::MitgliederDeviceWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MitgliederDeviceWidget"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressRing(40, this);
    outer->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport. As there is no horizontal scroll bar, long
    // names and values have to be shortened inside the cards.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll, 1);
    // Comes after spinner and scroll area are created, because it switches both. The first rebuild
    // then fills the hidden area with the two empty cards, so there is content even if loading
    // ends without entries.
    setLoading(true);
    rebuild();
}

// Exactly one of the two is visible, and a hidden widget takes no room in the layout. The lists
// are not touched.
void MitgliederDeviceWidget::setLoading(bool loading)
{
    m_loading = loading;
    m_spinner->setVisible(loading);
    m_scroll->setVisible(!loading);
}

// Replaces both lists, even when one is unchanged or empty. It does not end the loading state:
// after a call to this alone the spinner would stay, so the dialog calls setLoading next.
void MitgliederDeviceWidget::setEntries(QList<MemberSession> sessions, QList<MemberDevice> devices)
{
    m_sessions = std::move(sessions);
    m_devices = std::move(devices);
    rebuild();
}

QString MitgliederDeviceWidget::devicePillText() const
{
    return QString::number(m_devices.size()) + QStringLiteral(" Geräte");
}

// Counts the entries listed here. The dialog's tab tool tip uses the total from the server's
// answer instead, so the two numbers come from different sources.
QString MitgliederDeviceWidget::sessionPillText() const
{
    return QString::number(m_sessions.size()) + QStringLiteral(" Sitzungen");
}

// The comparison is exact, including case: "phone" gets the phone icon, while "Phone" or an empty
// type gets the general one. deviceTypeLabel knows the same three words; a new type belongs in
// both.
QString MitgliederDeviceWidget::deviceTypeIcon(const QString &deviceType)
{
    if (deviceType == QLatin1String("phone"))
        return QStringLiteral("phone_android");
    if (deviceType == QLatin1String("tablet"))
        return QStringLiteral("tablet");
    if (deviceType == QLatin1String("desktop"))
        return QStringLiteral("desktop_windows");
    return QStringLiteral("devices");
}

QString MitgliederDeviceWidget::deviceTypeLabel(const QString &deviceType)
{
    if (deviceType == QLatin1String("phone"))
        return QStringLiteral("Phone");
    if (deviceType == QLatin1String("tablet"))
        return QStringLiteral("Tablet");
    if (deviceType == QLatin1String("desktop"))
        return QStringLiteral("Desktop");
    return QStringLiteral("Unbekannt");
}

// Builds the rows in the order they appear on the card. Operating system, VPN and system update
// are always there; the other rows are left out when their value is empty or not set, so a card
// has between three and nine rows.
QList<MitgliederDeviceWidget::InfoRow> MitgliederDeviceWidget::infoRows(const MemberDevice &device)
{
    QList<InfoRow> rows;
    rows.append({QStringLiteral("💻"), QStringLiteral("Betriebssystem"), device.osText});
    if (!device.appVersion.isEmpty())
        rows.append({QStringLiteral("🔄"), QStringLiteral("Client-Version"),
                     QStringLiteral("KALVORO v") + device.appVersion});
    if (!device.connectionType.isEmpty())
        rows.append({QStringLiteral("📶"), QStringLiteral("Verbindung"), device.connectionType});
    rows.append({QStringLiteral("🔑"), QStringLiteral("VPN"),
                 device.isVpn ? QStringLiteral("Aktiv") : QStringLiteral("Nicht aktiv")});
    // The level is text and goes in unchanged: "85" with the state "charging" becomes "85%
    // (charging)".
    if (device.batteryLevel)
        rows.append({QStringLiteral("🔋"), QStringLiteral("Akku"),
                     *device.batteryLevel + QStringLiteral("% (") + device.batteryState
                         + QStringLiteral(")")});
    // Needs both numbers, as the row shows free space against the total: "120" and "512" give "120
    // GB frei / 512 GB".
    if (device.diskFreeGb && device.diskTotalGb)
        rows.append({QStringLiteral("💾"), QStringLiteral("Speicher"),
                     *device.diskFreeGb + QStringLiteral(" GB frei / ") + *device.diskTotalGb
                         + QStringLiteral(" GB")});
    if (!device.smartStatus.isEmpty())
        rows.append({QStringLiteral("💿"), QStringLiteral("Festplatte"), device.smartStatus});
    rows.append({QStringLiteral("🔄"), QStringLiteral("System-Update"),
                 device.osUpToDate ? QStringLiteral("Auf neuestem Stand")
                                   : QStringLiteral("Updates verfügbar")});
    if (!device.lastActivity.isEmpty())
        rows.append({QStringLiteral("🕐"), QStringLiteral("Zuletzt aktiv"),
                     formatDateTime(device.lastActivity)});
    return rows;
}

// The flag means "good" and selects green or red in deviceCard. Rooting is the reverse case, so
// its flag is negated and its wording changes too; the first two badges keep their text and differ
// in colour alone.
QList<QPair<QString, bool>> MitgliederDeviceWidget::securityBadges(const MemberDevice &device)
{
    return {
        {QStringLiteral("🔒 Verschlüsselung"), device.diskEncrypted},
        {QStringLiteral("🛡️ Firewall"), device.firewallActive},
        {device.isRooted ? QStringLiteral("⚠️ Gerootet") : QStringLiteral("✅ Nicht gerootet"),
         !device.isRooted},
    };
}

// Takes the present time as an argument, so the result depends on nothing but its input. An empty,
// unreadable or invalid stamp counts as not active.
bool MitgliederDeviceWidget::isRecentlyActive(const QString &lastActivity, const QDateTime &now)
{
    if (lastActivity.isEmpty())
        return false;
    const auto stamp = IsoDateTime::read(lastActivity);
    if (!stamp)
        return false;
    // With a zone the stamp is a moment; without one it is local wall time.
    const QDateTime moment =
        stamp->hasZone()
            ? QDateTime(stamp->date(), stamp->time(), QTimeZone(stamp->offsetSeconds()))
            : QDateTime(stamp->date(), stamp->time(), Qt::LocalTime);
    // Date, time or zone may not form a valid moment even though the text could be read; secsTo
    // would then return 0, and the device would appear active.
    if (!moment.isValid())
        return false;
    // secsTo compares moments across zones: 10:00+02:00 against 08:20 UTC is 1200 s, so 20 minutes
    // and active. At 1799 s the division gives 29, still active; at 1800 s it gives 30 and the
    // device is inactive. A stamp ahead of now gives zero or a negative number and counts as
    // active.
    const qint64 minutes = moment.secsTo(now) / 60; // truncated toward zero
    return minutes < 30;
}

// Day first, 24-hour clock, no seconds: the fifth of March 2024 at seven past two in the afternoon
// reads "05.03.2024 14:07". The callers here sort out empty texts beforehand.
QString MitgliederDeviceWidget::formatDateTime(const QString &text)
{
    return IsoDateTime::formatText(text, u"dd.MM.yyyy HH:mm", IsoDateTime::Shown::Utc);
}

void MitgliederDeviceWidget::rebuild()
{
    // The lists change only when the dialog's answers arrive; the cards are made anew then.
    m_content = new QWidget();
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(sectionHeader(QStringLiteral("devices"),
                                    QStringLiteral("Registrierte Geräte"), devicePillText(),
                                    m_content));
    // The section keeps its header with a count of 0 and gets one card with a sentence; the loop
    // after it then adds nothing.
    if (m_devices.isEmpty())
        column->addWidget(emptyCard(QStringLiteral("Keine registrierten Geräte"), m_content));
    // as_const keeps the range loop from detaching the list, which would copy it if its data were
    // shared.
    for (const MemberDevice &device : std::as_const(m_devices))
        column->addWidget(deviceCard(device, m_content));
    column->addSpacing(8);
    column->addWidget(sectionHeader(QStringLiteral("login"), QStringLiteral("Aktive Sitzungen"),
                                    sessionPillText(), m_content));
    if (m_sessions.isEmpty())
        column->addWidget(emptyCard(QStringLiteral("Keine aktiven Sitzungen"), m_content));
    for (const MemberSession &session : std::as_const(m_sessions))
        column->addWidget(sessionCard(session, m_content));
    // Takes up the spare height, so that a few cards stay at the top instead of spreading over the
    // viewport.
    column->addStretch();
    // Comes last because QScrollArea expects the widget to have its layout already. It also takes
    // ownership of the content, which had no parent until now. Pointers to old cards or their
    // buttons are invalid after this line.
    m_scroll->setWidget(m_content); // deletes the previous content
}

QWidget *MitgliederDeviceWidget::sectionHeader(const QString &icon, const QString &title,
                                               const QString &pill, QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(deviceIcon(icon, Theme::accentBlue, 22, header));
    QLabel *label = PlainText::label(title, header);
    label->setFont(Theme::font(16.0 / 14.0, QFont::Bold));
    // The stretch gives the title the free width and pushes the count to the right edge.
    row->addWidget(label, 1);
    // The accent's darker shade: the count reads on its tint.
    QLabel *count = deviceBadge(pill, 0xFF1565C0, header);
    count->setObjectName(QStringLiteral("countPill"));
    row->addWidget(count);
    return header;
}

QWidget *MitgliederDeviceWidget::emptyCard(const QString &text, QWidget *parent)
{
    RoundedPanel *card = deviceCardPanel(parent);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    QLabel *label = PlainText::label(text, card);
    label->setAlignment(Qt::AlignCenter);
    deviceTextColor(label, kDeviceCaptionGrey);
    layout->addWidget(label);
    return card;
}

// The column starts with icon, name and two badges, then come a divider, the rows from infoRows
// and the security badges. The card reads the device while it is built and keeps no reference to
// it.
QWidget *MitgliederDeviceWidget::deviceCard(const MemberDevice &device, QWidget *parent)
{
    RoundedPanel *card = deviceCardPanel(parent);
    card->setObjectName(QStringLiteral("deviceCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);

    auto *title = new QHBoxLayout();
    title->setSpacing(8);
    title->addWidget(deviceIcon(deviceTypeIcon(device.deviceType), Theme::accentBlue, 24, card));
    auto *name = new ElidedLabel(device.deviceName, card);
    // The name has the stretch and is cut to one line, so a long one gives way to the badges
    // beside it.
    name->setMaxLines(1);
    name->setFont(Theme::font(15.0 / 14.0, QFont::Bold));
    title->addWidget(name, 1);
    // Worked out once per build. A badge that says "Aktiv" stays that way after the 30 minutes are
    // over, until setEntries brings new lists.
    const bool active = isRecentlyActive(device.lastActivity, Clock::now());
    QLabel *activity = deviceBadge(active ? QStringLiteral("Aktiv") : QStringLiteral("Inaktiv"),
                                   active ? kDeviceGreen : kDeviceGrey, card);
    activity->setObjectName(QStringLiteral("activityBadge"));
    title->addWidget(activity);
    title->addWidget(deviceBadge(deviceTypeLabel(device.deviceType), kDeviceBlue, card));
    column->addLayout(title);
    column->addWidget(deviceDivider(card));

    for (const InfoRow &info : infoRows(device))
        addDeviceInfoRow(column, info, card);

    QLabel *security = PlainText::label(QStringLiteral("Sicherheit"), card);
    security->setFont(Theme::font(1.0, QFont::Bold));
    column->addSpacing(4);
    column->addWidget(security);
    auto *badges = new QWidget(card);
    // The badges sit in a widget of their own because the flow layout manages a whole widget; on a
    // narrow card they wrap to the next line.
    auto *flow = new FlowLayout(badges, 8, 8);
    for (const auto &[text, good] : securityBadges(device)) {
        QLabel *badge = PlainText::label(text, badges);
        badge->setFont(Theme::font(12.0 / 14.0, QFont::DemiBold));
        badge->setContentsMargins(8, 4, 8, 4);
        badge->setStyleSheet(good ? QStringLiteral("QLabel { background: #E8F5E9; color: #388E3C; "
                                                   "border: 1px solid #A5D6A7; "
                                                   "border-radius: 8px; }")
                                  : QStringLiteral("QLabel { background: #FFEBEE; color: #D32F2F; "
                                                   "border: 1px solid #EF9A9A; "
                                                   "border-radius: 8px; }"));
        flow->addWidget(badge);
    }
    column->addWidget(badges);
    return card;
}

QWidget *MitgliederDeviceWidget::sessionCard(const MemberSession &session, QWidget *parent)
{
    RoundedPanel *card = deviceCardPanel(parent);
    card->setObjectName(QStringLiteral("sessionCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 10, 14);
    column->setSpacing(6);

    auto *title = new QHBoxLayout();
    title->setSpacing(8);
    title->addWidget(deviceIcon(QStringLiteral("phone_android"), kDeviceBlue, 24, card));
    auto *name = new ElidedLabel(session.displayName(), card);
    name->setMaxLines(1);
    name->setObjectName(QStringLiteral("sessionName"));
    name->setFont(Theme::font(15.0 / 14.0, QFont::Bold));
    title->addWidget(name, 1);
    auto *logout = new QPushButton(QStringLiteral("Logout"), card);
    logout->setObjectName(QStringLiteral("logoutButton"));
    Theme::styleButton(logout, Theme::ButtonRole::Text);
    logout->setIcon(
        MaterialIcons::icon(QStringLiteral("logout"), QColor::fromRgb(kDeviceLogoutRed), 18));
    // Starts from the palette the button has after styleButton and changes the text colour alone.
    // The icon got the same red separately, since a palette does not recolour a finished icon.
    QPalette red = logout->palette();
    red.setColor(QPalette::ButtonText, QColor::fromRgb(kDeviceLogoutRed));
    logout->setPalette(red);
    logout->setAccessibleName(QStringLiteral("Logout"));
    // Copied out because the lambda lives as long as the button, while the session reference is
    // good for this call only. The slot sends the id on and changes nothing here; the card goes
    // when new lists arrive.
    const qint64 id = session.id;
    connect(logout, &QPushButton::clicked, this, [this, id] { Q_EMIT revokeRequested(id); });
    title->addWidget(logout);
    column->addLayout(title);
    column->addWidget(deviceDivider(card));

    // An empty stamp is kept empty instead of being formatted, which marks its row for the loop
    // below to leave out.
    const QList<InfoRow> rows = {
        {QStringLiteral("🌐"), QStringLiteral("IP"), session.ipAddress},
        {QStringLiteral("🔓"), QStringLiteral("Angemeldet"),
         session.createdAt.isEmpty() ? QString() : formatDateTime(session.createdAt)},
        {QStringLiteral("⏰"), QStringLiteral("Läuft ab"),
         session.expiresAt.isEmpty() ? QString() : formatDateTime(session.expiresAt)},
    };
    // Here rows without a value are dropped after the list is built, unlike in infoRows, which
    // does not add them. A session with address and login time but no expiry shows two rows.
    for (const InfoRow &info : rows)
        if (!info.value.isEmpty())
            addDeviceInfoRow(column, info, card);
    return card;
}
