#include "widgets/appointments/termin_details_dialog.h"

#include "l10n/app_localizations.h"
#include "services/appointments/termin_category.h"
#include "services/appointments/termin_response.h"
#include "widgets/appointments/termin_format.h"
#include "widgets/appointments/termin_tag.h"
#include "widgets/kit/flow_layout.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTerminDetailsWidth = 460;
const QColor terminDetailsMuted(0x61, 0x61, 0x61);
const QColor terminDetailsDark(0x42, 0x42, 0x42);

void terminDetailsTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// "Label: value", or the label alone when there is no value.
QString terminDetailsRow(const QString &label, const QString &value)
{
    return value.isEmpty() ? label : label + QStringLiteral(": ") + value;
}

QPushButton *terminDetailsButton(const QString &icon, const QColor &color, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    Theme::styleButton(button, Theme::ButtonRole::Text);
    if (!icon.isEmpty()) {
        button->setIcon(MaterialIcons::icon(icon, color, 20));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, color);
        button->setPalette(palette);
    }
    return button;
}

} // namespace

TerminDetailsDialog::TerminDetailsDialog(const Termin &termin, QWidget *parent)
    : AppDialog(parent)
    , m_termin(termin)
{
    setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header in the category's colour.
    m_header = new QWidget(this);
    auto *headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(20, 16, 12, 18);
    headerLayout->setSpacing(8);
    auto *headerTop = new QHBoxLayout();
    m_categoryPill = new Pill(QString(), m_header);
    m_categoryPill->setColors(QColor(255, 255, 255, 60), Qt::white);
    headerTop->addWidget(m_categoryPill, 0, Qt::AlignVCenter);
    headerTop->addStretch(1);
    m_closeIcon =
        MaterialIcons::toolButton(QStringLiteral("close"), QString(), Qt::white, m_header);
    connect(m_closeIcon, &QToolButton::clicked, this, &QDialog::reject);
    headerTop->addWidget(m_closeIcon);
    headerLayout->addLayout(headerTop);
    m_title = PlainText::label(termin.title, m_header);
    m_title->setFont(Theme::font(20.0 / 14.0, QFont::Bold));
    m_title->setWordWrap(true);
    m_title->setMinimumWidth(1);
    terminDetailsTextColor(m_title, Qt::white);
    headerLayout->addWidget(m_title);
    layout->addWidget(m_header);

    // Rows.
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget();
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(20, 16, 20, 8);
    m_rows->setSpacing(12);
    m_date = addRow(QStringLiteral("calendar_today"));
    m_time = addRow(QStringLiteral("schedule"));
    m_location = addRow(QStringLiteral("place"));
    m_location.box->setVisible(!termin.location.isEmpty());
    m_createdBy = addRow(QStringLiteral("person"));
    m_createdBy.box->setVisible(termin.createdByName.has_value());
    m_descriptionRow = addRow(QStringLiteral("description"));
    m_description = PlainText::label(termin.description, m_content);
    m_description->setWordWrap(true);
    m_description->setMinimumWidth(1);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_description->setContentsMargins(32, 0, 0, 0);
    terminDetailsTextColor(m_description, terminDetailsDark);
    m_rows->addWidget(m_description);
    m_descriptionRow.box->setVisible(!termin.description.isEmpty());
    m_description->setVisible(!termin.description.isEmpty());
    m_ticket = addRow(QStringLiteral("confirmation_number"));
    m_ticket.box->setVisible(termin.ticketId.has_value());

    auto *divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E0E0E0; border: none;"));
    m_rows->addWidget(divider);

    auto *statusRow = new QHBoxLayout();
    statusRow->setSpacing(8);
    m_statusLabel = new QLabel(m_content);
    m_statusLabel->setFont(Theme::font(1.0, QFont::Bold));
    statusRow->addWidget(m_statusLabel);
    m_response = new TerminTag(m_content);
    statusRow->addWidget(m_response);
    statusRow->addStretch(1);
    m_rows->addLayout(statusRow);
    m_reason = PlainText::label(QString(), m_content);
    m_reason->setWordWrap(true);
    m_reason->setMinimumWidth(1);
    m_reason->setFont(Theme::font(12.0 / 14.0));
    terminDetailsTextColor(m_reason, terminDetailsMuted);
    m_reason->setVisible(termin.reschedulingReason && !termin.reschedulingReason->isEmpty());
    m_rows->addWidget(m_reason);
    m_rows->addStretch(1);
    m_scroll->setWidget(m_content);
    // The rows lie on the dialog's own surface.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    // Buttons: the answers still open, then close.
    auto *buttonBox = new QWidget(this);
    auto *buttons = new FlowLayout(buttonBox, 4, 4);
    buttons->setContentsMargins(12, 8, 12, 12);
    if (termin.acceptsAnswers()) {
        const QString response = termin.response.value_or(QString());
        if (response != QLatin1String(TerminResponse::confirmed)) {
            m_confirm =
                terminDetailsButton(QStringLiteral("check"), QColor(0x4C, 0xAF, 0x50), buttonBox);
            connect(m_confirm, &QPushButton::clicked, this,
                    [this] { choose(TerminResponse::confirmed); });
            buttons->addWidget(m_confirm);
        }
        if (response != QLatin1String(TerminResponse::declined)) {
            m_decline =
                terminDetailsButton(QStringLiteral("close"), QColor(0xF4, 0x43, 0x36), buttonBox);
            connect(m_decline, &QPushButton::clicked, this,
                    [this] { choose(TerminResponse::declined); });
            buttons->addWidget(m_decline);
        }
        if (response != QLatin1String(TerminResponse::rescheduling)) {
            m_reschedule = terminDetailsButton(QStringLiteral("schedule"), QColor(0x21, 0x96, 0xF3),
                                               buttonBox);
            connect(m_reschedule, &QPushButton::clicked, this,
                    [this] { choose(TerminResponse::rescheduling); });
            buttons->addWidget(m_reschedule);
        }
    }
    m_closeText = terminDetailsButton(QString(), QColor(), buttonBox);
    connect(m_closeText, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_closeText);
    layout->addWidget(buttonBox);

    retranslate();
}

TerminDetailsDialog::Row TerminDetailsDialog::addRow(const QString &icon)
{
    Row row;
    row.box = new QWidget(m_content);
    auto *line = new QHBoxLayout(row.box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto *iconLabel = new QLabel(row.box);
    iconLabel->setPixmap(MaterialIcons::pixmap(icon, terminDetailsMuted, 20, 2.0));
    iconLabel->setFixedSize(20, 20);
    iconLabel->setScaledContents(true);
    line->addWidget(iconLabel, 0, Qt::AlignTop);
    row.text = PlainText::label(QString(), row.box);
    row.text->setWordWrap(true);
    row.text->setMinimumWidth(1);
    row.text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(row.text, 1);
    m_rows->addWidget(row.box);
    return row;
}

void TerminDetailsDialog::choose(const char *response)
{
    const QString code = QString::fromLatin1(response);
    // Closed first: the answer is the page's to send.
    accept();
    Q_EMIT responseChosen(code);
}

void TerminDetailsDialog::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    const Termin &t = m_termin;
    const TerminCategory category = TerminCategory::of(t.category);
    m_categoryPill->setText(category.labelText(l10n));
    setWindowTitle(t.title);
    setAccessibleName(t.title);
    MaterialIcons::setToolTip(m_closeIcon, l10n->close());

    m_date.text->setText(
        terminDetailsRow(l10n->dateLabel(), TerminFormat::longDate(t.terminDate.date(), l10n)));
    m_time.text->setText(terminDetailsRow(
        l10n->timeLabel(), TerminFormat::timeRange(t) + QStringLiteral(" (")
                               + l10n->durationMinutes(t.durationMinutes) + QLatin1Char(')')));
    m_location.text->setText(terminDetailsRow(l10n->locationLabel(), t.location));
    m_createdBy.text->setText(
        terminDetailsRow(l10n->createdByLabel(), t.createdByName.value_or(QString())));
    m_descriptionRow.text->setText(l10n->descriptionLabel());
    if (t.ticketId) {
        const QString subject = t.ticketSubject.value_or(QString());
        const QString ticket = QLatin1Char('#') + QString::number(*t.ticketId)
                               + (subject.isEmpty() ? QString() : QLatin1Char(' ') + subject);
        m_ticket.text->setText(terminDetailsRow(l10n->ticketLabel(), ticket));
    }

    m_statusLabel->setText(l10n->yourStatus().trimmed());
    const TerminResponse response = TerminResponse::of(t.response);
    QColor ground = response.color;
    ground.setAlpha(25);
    QColor border = response.color;
    border.setAlpha(100);
    m_response->setIconName(response.iconName);
    m_response->setColors(response.color, ground, border);
    m_response->setText(response.labelText(l10n));
    if (t.reschedulingReason) {
        Theme::setItalicText(m_reason, l10n->reasonLabel(*t.reschedulingReason));
    }

    if (m_confirm)
        m_confirm->setText(l10n->confirm());
    if (m_decline)
        m_decline->setText(l10n->decline());
    if (m_reschedule)
        m_reschedule->setText(l10n->reschedule());
    m_closeText->setText(l10n->close());
}

QStringList TerminDetailsDialog::rowTexts() const
{
    QStringList texts;
    for (const Row *row :
         {&m_date, &m_time, &m_location, &m_createdBy, &m_descriptionRow, &m_ticket}) {
        if (!row->box->isHidden())
            texts << row->text->text();
    }
    return texts;
}

QList<QPushButton *> TerminDetailsDialog::buttons() const
{
    QList<QPushButton *> offered;
    for (QPushButton *button : {m_confirm, m_decline, m_reschedule, m_closeText}) {
        if (button)
            offered << button;
    }
    return offered;
}

QSize TerminDetailsDialog::sizeHint() const
{
    return {kTerminDetailsWidth, heightForWidth(kTerminDetailsWidth)};
}

int TerminDetailsDialog::heightForWidth(int width) const
{
    const auto heightAt = [width](const QWidget *part) {
        const int height = part->hasHeightForWidth() ? part->heightForWidth(width) : -1;
        return height >= 0 ? height : part->sizeHint().height();
    };
    return heightAt(m_header) + heightAt(m_content) + heightAt(m_closeText->parentWidget());
}

void TerminDetailsDialog::paintEvent(QPaintEvent *event)
{
    AppDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = cornerRadius();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    QPainterPath header;
    header.addRect(QRectF(m_header->geometry()));
    painter.fillPath(shape.intersected(header), TerminCategory::of(m_termin.category).color);
}
