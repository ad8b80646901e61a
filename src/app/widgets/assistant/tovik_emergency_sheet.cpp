#include "widgets/assistant/tovik_emergency_sheet.h"

#include "l10n/app_localizations.h"
#include "widgets/assistant/tovik_sheet_action.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kSheetTop = 0xFF0D47A1;
constexpr QRgb kSheetBottom = 0xFF1565C0;
constexpr QRgb kSheetNoteAmber = 0xFFFFC107;
// How far the sheet must be dragged down before it closes.
constexpr qreal kSheetDragToClose = 80.0;

QLabel *sheetWhiteLabel(qreal pixelSize, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(pixelSize / 14.0, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QLabel *sheetIcon(const QString &name, const QColor &color, int size)
{
    auto *icon = new QLabel();
    icon->setFixedSize(size, size);
    icon->setPixmap(MaterialIcons::pixmap(name, color, size, icon->devicePixelRatioF()));
    return icon;
}

QLabel *sheetHoursChip(const char *hours)
{
    auto *chip = new QLabel(QString::fromUtf8(hours));
    chip->setTextFormat(Qt::PlainText);
    chip->setFont(Theme::font(13.0 / 14.0, QFont::DemiBold));
    chip->setStyleSheet(QStringLiteral("QLabel { background: rgba(255, 255, 255, 46);"
                                       " color: white; border-radius: 10px; padding: 4px 10px; }"));
    return chip;
}

} // namespace

TovikEmergencySheet::TovikEmergencySheet(QString displayNumber, QWidget *parent)
    : AppDialog(parent)
    , m_displayNumber(std::move(displayNumber))
{
    setObjectName(QStringLiteral("TovikEmergencySheet"));
    setContentsMargins(20, 10, 20, 16);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The drag handle.
    auto *handle = new QWidget();
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 120); border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *introRow = new QHBoxLayout();
    introRow->setSpacing(12);
    auto *badge = new QLabel();
    badge->setFixedSize(52, 52);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 40); border-radius: 26px;"));
    badge->setPixmap(MaterialIcons::pixmap(QStringLiteral("phone_in_talk"), Qt::white, 28,
                                           badge->devicePixelRatioF()));
    introRow->addWidget(badge, 0, Qt::AlignTop);
    m_intro = new QLabel();
    m_intro->setTextFormat(Qt::PlainText);
    m_intro->setWordWrap(true);
    m_intro->setFont(Theme::font(15.0 / 14.0, QFont::Medium));
    m_intro->setStyleSheet(QStringLiteral(
        "QLabel { background: white; color: #0D47A1; border-radius: 14px; padding: 10px 12px; }"));
    introRow->addWidget(m_intro, 1);
    column->addLayout(introRow);

    const auto scheduleRow = [&](const QString &icon, QLabel *&label, const char *hours) {
        auto *row = new QHBoxLayout();
        row->setSpacing(10);
        row->addWidget(sheetIcon(icon, Qt::white, 22));
        label = sheetWhiteLabel(15.0);
        row->addWidget(label, 1);
        row->addWidget(sheetHoursChip(hours));
        column->addLayout(row);
    };
    scheduleRow(QStringLiteral("business"), m_office, officeHours);
    scheduleRow(QStringLiteral("directions_walk"), m_field, fieldHours);

    auto *noteBox = new QWidget();
    noteBox->setObjectName(QStringLiteral("emergencyNote"));
    noteBox->setStyleSheet(QStringLiteral(
        "#emergencyNote { background: rgba(255, 255, 255, 28); border-radius: 12px; }"));
    auto *noteRow = new QHBoxLayout(noteBox);
    noteRow->setContentsMargins(12, 10, 12, 10);
    noteRow->setSpacing(10);
    noteRow->addWidget(sheetIcon(QStringLiteral("info"), QColor::fromRgb(kSheetNoteAmber), 22), 0,
                       Qt::AlignTop);
    m_note = sheetWhiteLabel(13.5);
    noteRow->addWidget(m_note, 1);
    column->addWidget(noteBox);

    m_call = new TovikSheetAction(QStringLiteral("phone_in_talk"));
    m_call->setObjectName(QStringLiteral("emergencyCall"));
    m_sms = new TovikSheetAction(QStringLiteral("message"));
    m_sms->setObjectName(QStringLiteral("emergencySms"));
    column->addWidget(m_call);
    column->addWidget(m_sms);
    connect(m_call, &QAbstractButton::clicked, this, [this] { choose(Action::Call); });
    connect(m_sms, &QAbstractButton::clicked, this, [this] { choose(Action::Sms); });

    m_close = new QPushButton();
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFont(Theme::font(1.0, QFont::Medium));
    m_close->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; border: none; padding: 8px 16px; background: transparent; }"
        "QPushButton:hover { background: rgba(255, 255, 255, 30); border-radius: 18px; }"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(m_close, 0, Qt::AlignHCenter);

    retranslate();
}

void TovikEmergencySheet::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    setAccessibleName(texts->tovikWelcomeEmergency());
    setAccessibleDescription(texts->tovikWelcomeEmergencyIntro());
    m_intro->setText(texts->tovikWelcomeEmergencyIntro());
    m_office->setText(texts->tovikWelcomeScheduleOffice());
    m_field->setText(texts->tovikWelcomeScheduleField());
    m_note->setText(texts->tovikWelcomeOutsideHoursNote());
    m_call->setTexts(texts->tovikWelcomeCallNow(), m_displayNumber);
    m_sms->setTexts(texts->tovikWelcomeSendSms(), m_displayNumber);
    m_close->setText(texts->tovikWelcomeEmergencyClose());
    m_close->setAccessibleName(texts->tovikWelcomeEmergencyClose());
}

void TovikEmergencySheet::choose(Action action)
{
    m_action = action;
    accept();
}

void TovikEmergencySheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = cornerRadius();
    QPainterPath path;
    // Rounded along the top edge only; the bottom runs into the window's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, radius), radius, radius);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, QColor::fromRgb(kSheetTop));
    gradient.setColorAt(1.0, QColor::fromRgb(kSheetBottom));
    painter.fillPath(path, gradient);
}

void TovikEmergencySheet::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragStart = event->globalPosition();
    }
    AppDialog::mousePressEvent(event);
}

void TovikEmergencySheet::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && event->globalPosition().y() - m_dragStart.y() > kSheetDragToClose) {
        m_dragging = false;
        reject();
        return;
    }
    AppDialog::mouseMoveEvent(event);
}

void TovikEmergencySheet::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    AppDialog::mouseReleaseEvent(event);
}
