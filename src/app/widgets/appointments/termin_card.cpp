#include "widgets/appointments/termin_card.h"

#include "l10n/app_localizations.h"
#include "services/appointments/termin_category.h"
#include "services/appointments/termin_response.h"
#include "widgets/appointments/termin_format.h"
#include "widgets/appointments/termin_tag.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int kTerminCardRadius = 12;
constexpr int kTerminCardDateWidth = 64;
constexpr int kTerminCardStripWidth = 28;
const QColor terminCardStrip(0xF5, 0xF5, 0xF5);
const QColor terminCardBorder(0xE0, 0xE0, 0xE0);
const QColor terminCardMuted(0x61, 0x61, 0x61);

QLabel *terminCardIcon(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(MaterialIcons::pixmap(name, color, size, 2.0));
    icon->setFixedSize(size, size);
    icon->setScaledContents(true);
    return icon;
}

void terminCardTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

TerminCard::TerminCard(QString viewerMitgliedernummer, QWidget *parent)
    : QAbstractButton(parent)
    , m_viewer(std::move(viewerMitgliedernummer))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setAttribute(Qt::WA_Hover);
    // Children take their text colour from their parent's background role; a button's would
    // give them ButtonText instead of the WindowText they set.
    setBackgroundRole(QPalette::Window);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_dateBlock = new QWidget(this);
    m_dateBlock->setFixedWidth(kTerminCardDateWidth);
    auto *dateColumn = new QVBoxLayout(m_dateBlock);
    dateColumn->setContentsMargins(4, 12, 4, 12);
    dateColumn->setSpacing(0);
    dateColumn->addStretch(1);
    m_day = new QLabel(m_dateBlock);
    m_day->setFont(Theme::font(24.0 / 14.0, QFont::Bold));
    m_day->setAlignment(Qt::AlignCenter);
    terminCardTextColor(m_day, Qt::white);
    dateColumn->addWidget(m_day);
    m_month = new QLabel(m_dateBlock);
    m_month->setFont(Theme::font(12.0 / 14.0, QFont::DemiBold));
    m_month->setAlignment(Qt::AlignCenter);
    terminCardTextColor(m_month, Qt::white);
    dateColumn->addWidget(m_month);
    dateColumn->addStretch(1);
    row->addWidget(m_dateBlock);

    auto *middle = new QVBoxLayout();
    middle->setContentsMargins(12, 10, 8, 10);
    middle->setSpacing(6);
    m_kindBadge = new TerminTag(this);
    m_kindBadge->setIconName(QStringLiteral("child_care"));
    m_kindBadge->setColors(QColor(0xC2, 0x18, 0x5B), QColor(0xFC, 0xE4, 0xEC),
                           QColor(0xF4, 0x8F, 0xB1));
    middle->addWidget(m_kindBadge, 0, Qt::AlignLeading);
    m_title = new ElidedLabel(QString(), this);
    m_title->setMaxLines(2);
    m_title->setFont(Theme::font(15.0 / 14.0, QFont::Bold));
    middle->addWidget(m_title);

    auto *timeRow = new QHBoxLayout();
    timeRow->setSpacing(4);
    timeRow->addWidget(terminCardIcon(QStringLiteral("schedule"), terminCardMuted, 16, this));
    m_time = new QLabel(this);
    m_time->setFont(Theme::font(13.0 / 14.0));
    terminCardTextColor(m_time, terminCardMuted);
    timeRow->addWidget(m_time);
    timeRow->addSpacing(8);
    m_placeIcon = terminCardIcon(QStringLiteral("place"), terminCardMuted, 16, this);
    timeRow->addWidget(m_placeIcon);
    m_location = new ElidedLabel(QString(), this);
    m_location->setMaxLines(1);
    m_location->setFont(Theme::font(13.0 / 14.0));
    terminCardTextColor(m_location, terminCardMuted);
    timeRow->addWidget(m_location, 0);
    timeRow->addStretch(1);
    middle->addLayout(timeRow);

    auto *tagRow = new QHBoxLayout();
    tagRow->setSpacing(8);
    m_category = new TerminTag(this);
    tagRow->addWidget(m_category, 0);
    tagRow->addStretch(1);
    m_response = new TerminTag(this);
    // The answer stays whole; the category gives way on narrow windows.
    m_response->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tagRow->addWidget(m_response, 0);
    middle->addLayout(tagRow);
    row->addLayout(middle, 1);

    m_chevron = new QLabel(this);
    m_chevron->setFixedWidth(kTerminCardStripWidth);
    m_chevron->setAlignment(Qt::AlignCenter);
    row->addWidget(m_chevron);

    // The card takes every click itself.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    retranslate();
}

void TerminCard::setTermin(const Termin &termin)
{
    m_termin = termin;
    const TerminCategory category = TerminCategory::of(termin.category);
    m_day->setText(QString::number(termin.terminDate.date().day()));
    const auto forKind = termin.forKindBadge(m_viewer);
    m_kindBadge->setVisible(forKind.has_value());
    m_kindBadge->setText(forKind.value_or(QString()));
    PlainText::setToolTip(m_kindBadge, forKind.value_or(QString()));
    m_title->setText(termin.title);
    m_time->setText(TerminFormat::timeRange(termin));
    m_placeIcon->setVisible(!termin.location.isEmpty());
    m_location->setVisible(!termin.location.isEmpty());
    m_location->setText(termin.location);
    QColor categoryGround = category.color;
    categoryGround.setAlpha(25);
    m_category->setColors(category.color, categoryGround);
    m_category->setIconName(QString());
    retranslate();
    update();
}

void TerminCard::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    m_month->setText(TerminFormat::shortMonth(m_termin.terminDate.date().month(), l10n));
    const TerminCategory category = TerminCategory::of(m_termin.category);
    m_category->setText(category.labelText(l10n));
    const TerminResponse response = TerminResponse::of(m_termin.response);
    QColor ground = response.color;
    ground.setAlpha(25);
    QColor border = response.color;
    border.setAlpha(100);
    m_response->setIconName(response.iconName);
    m_response->setColors(response.color, ground, border);
    m_response->setText(response.labelText(l10n));
    // The chevron points along the reading direction.
    m_chevron->setPixmap(MaterialIcons::pixmap(QStringLiteral("chevron_right"), terminCardMuted, 24,
                                               2.0, layoutDirection() == Qt::RightToLeft));
    // Read out as one line: title, date and time, answer.
    setAccessibleName(m_termin.title + QStringLiteral(", ")
                      + TerminFormat::longDate(m_termin.terminDate.date(), l10n)
                      + QStringLiteral(", ") + TerminFormat::timeRange(m_termin)
                      + QStringLiteral(", ") + response.labelText(l10n));
}

QString TerminCard::dayText() const
{
    return m_day->text();
}

QString TerminCard::monthText() const
{
    return m_month->text();
}

QString TerminCard::timeText() const
{
    return m_time->text();
}

QSize TerminCard::sizeHint() const
{
    return QAbstractButton::sizeHint().expandedTo(QSize(280, 96));
}

void TerminCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(box, kTerminCardRadius, kTerminCardRadius);
    painter.fillPath(outline, Qt::white);

    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(m_dateBlock->geometry(), TerminCategory::of(m_termin.category).color);
    painter.fillRect(m_chevron->geometry(), terminCardStrip);
    if (underMouse() || isDown()) {
        QColor hover = Theme::scheme().onSurface;
        hover.setAlphaF(isDown() ? 0.10f : 0.04f);
        painter.fillRect(rect(), hover);
    }
    painter.restore();

    painter.setPen(hasFocus() ? QPen(Theme::scheme().primary, 2.0) : QPen(terminCardBorder, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}
