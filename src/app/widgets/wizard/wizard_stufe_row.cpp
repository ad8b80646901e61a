#include "widgets/wizard/wizard_stufe_row.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_review_labels.h"
#include "services/wizard/wizard_review_note.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/rounded_label.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kStufeRowGreen(0x2E, 0x7D, 0x32);
const QColor kStufeRowAmber(0xEF, 0x8F, 0x00);
const QColor kStufeRowRed(0xC6, 0x28, 0x28);
const QColor kStufeRowGrey(0x75, 0x75, 0x75);
const QColor kStufeRowText(0x21, 0x21, 0x21);
const QColor kStufeRowMuted(0x61, 0x61, 0x61);
const QColor kStufeRowLabel(0x75, 0x75, 0x75);
const QColor kStufeRowLine(0xE0, 0xE0, 0xE0);
// Inside the row and its boxes, the text sits this far from the border's inner edge.
constexpr int kStufeRowPadX = 12;
constexpr int kStufeRowPadY = 10;
constexpr int kStufeBoxPadX = 10;
constexpr int kStufeBoxPadY = 8;

// Body text, or text of a fixed pixel size.
QFont stufeRowFont(int pixelSize = 0, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    QFont font = Theme::font(1.0, weight);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setItalic(italic);
    return font;
}

QLabel *stufeRowIcon(const QString &name, const QColor &color, int size, const QWidget *owner)
{
    auto *icon = new QLabel();
    icon->setPixmap(MaterialIcons::pixmap(name, color, size, owner->devicePixelRatioF()));
    icon->setFixedSize(size, size);
    return icon;
}

QLabel *stufeRowText(const QString &text, const QFont &font, const QColor &color)
{
    QLabel *label = PlainText::cardLabel(font, color);
    if (font.italic())
        Theme::setItalicText(label, text);
    else
        label->setText(text);
    return label;
}

// A white or tinted box with a one-pixel border, inside the row.
RoundedPanel *stufeRowBox(const QColor &fill, const QColor &border, QVBoxLayout *&inner)
{
    auto *box = new RoundedPanel();
    box->setFill(fill);
    box->setBorder(border, 1.0);
    box->setRadius(8);
    inner = new QVBoxLayout(box);
    inner->setContentsMargins(kStufeBoxPadX + 1, kStufeBoxPadY + 1, kStufeBoxPadX + 1,
                              kStufeBoxPadY + 1);
    inner->setSpacing(4);
    return box;
}

// A part of the row (a plain column) that is built again as a whole.
QWidget *stufeRowPart(QVBoxLayout *&column)
{
    auto *part = new QWidget();
    column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    return part;
}

// Later, not now: the part may hold the button whose click is being handled.
void stufeRowDiscard(QVBoxLayout *owner, QWidget *&part)
{
    if (!part)
        return;
    owner->removeWidget(part);
    part->hide();
    part->deleteLater();
    part = nullptr;
}

QString stufeRowFormatted(const std::optional<QDateTime> &moment)
{
    return moment ? WizardStufePreview::fmtDateTime(*moment) : QString();
}

} // namespace

WizardStufeRow::WizardStufeRow(View view, const AppLocalizations &texts, QWidget *parent)
    : RoundedPanel(parent)
    , m_view(std::move(view))
{
    setObjectName(QStringLiteral("WizardStufeRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_column = new QVBoxLayout(this);
    m_column->setSpacing(6);
    build(texts);
}

void WizardStufeRow::setView(View view, const AppLocalizations &texts)
{
    if (view == m_view)
        return;
    const bool recordChanged = !(view.record == m_view.record);
    const bool detailsChanged = view.expanded != m_view.expanded || view.preview != m_view.preview;
    m_view = std::move(view);
    if (recordChanged) {
        build(texts);
        return;
    }
    if (m_correct)
        m_correct->setEnabled(!m_view.correcting);
    if (detailsChanged) {
        m_expandIcon->setPixmap(MaterialIcons::pixmap(
            m_view.expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
            kStufeRowGrey, 22, devicePixelRatioF()));
        buildDetails(texts);
    }
}

void WizardStufeRow::retranslate(const AppLocalizations &texts)
{
    build(texts);
}

void WizardStufeRow::build(const AppLocalizations &texts)
{
    stufeRowDiscard(m_column, m_main);
    m_noteBox = nullptr;
    m_correct = nullptr;
    m_noteEntries.clear();
    m_dateLine.clear();
    // A rejected stage is tinted red with a stronger border; the padding sits inside it.
    const qreal border = isTinted() ? 1.5 : 1.0;
    setFill(isTinted() ? QColor(0xFF, 0xEB, 0xEE) : QColor(0xF5, 0xF5, 0xF5));
    setBorder(isTinted() ? kStufeRowRed : kStufeRowLine, border);
    setRadius(12);
    const int inset = int(std::ceil(border));
    m_column->setContentsMargins(kStufeRowPadX + inset, kStufeRowPadY + inset,
                                 kStufeRowPadX + inset, kStufeRowPadY + inset);
    QVBoxLayout *column = nullptr;
    m_main = stufeRowPart(column);
    buildHeading(column, texts);
    if (isTinted()) {
        buildNote(column, texts);
        if (m_view.record.stufe >= 1 && m_view.record.stufe <= 5) {
            m_correct = new QPushButton(
                MaterialIcons::icon(QStringLiteral("edit"), kStufeRowRed, 18, devicePixelRatioF()),
                texts.wizardFinalStufeCorrectNow());
            m_correct->setAccessibleName(texts.wizardFinalStufeCorrectNow());
            m_correct->setCursor(Qt::PointingHandCursor);
            m_correct->setEnabled(!m_view.correcting);
            // One button in a few rows at most: its outlined look stays a style sheet.
            m_correct->setStyleSheet(QStringLiteral(
                "QPushButton { color: #C62828; background: white; border: 1.5px solid #C62828;"
                " border-radius: 16px; padding: 6px 14px; font-weight: bold; }"
                "QPushButton:disabled { color: #BDBDBD; border-color: #BDBDBD; }"));
            const int number = m_view.record.stufe;
            connect(m_correct, &QPushButton::clicked, this,
                    [this, number] { Q_EMIT correctRequested(number); });
            column->addWidget(m_correct, 0, Qt::AlignRight);
        }
    }
    m_column->insertWidget(0, m_main);
    buildDetails(texts);
    setAccessibleName(m_title);
}

void WizardStufeRow::buildDetails(const AppLocalizations &texts)
{
    stufeRowDiscard(m_column, m_details);
    m_noData = false;
    m_approvalsHeader.clear();
    m_approvalLines.clear();
    if (!m_view.expanded)
        return;
    QVBoxLayout *column = nullptr;
    m_details = stufeRowPart(column);
    buildPreview(column, texts);
    if (!m_view.record.approvals.isEmpty())
        buildApprovals(column, texts);
    m_column->addWidget(m_details);
}

bool WizardStufeRow::isTinted() const
{
    return m_view.record.status == QLatin1String("abgelehnt");
}

QString WizardStufeRow::title() const
{
    return m_title;
}

QString WizardStufeRow::dateLine() const
{
    return m_dateLine;
}

QString WizardStufeRow::badgeText() const
{
    return m_badgeText;
}

QStringList WizardStufeRow::dots() const
{
    QStringList result;
    for (int index = 0; index < 2; ++index) {
        if (index >= m_view.record.approvals.size())
            result.append(QStringLiteral("empty"));
        else if (m_view.record.approvals.at(index).isRejection())
            result.append(QStringLiteral("rejected"));
        else
            result.append(QStringLiteral("approved"));
    }
    return result;
}

QList<WizardPreviewEntry> WizardStufeRow::shownPreview() const
{
    return m_view.expanded ? m_view.preview : QList<WizardPreviewEntry>();
}

void WizardStufeRow::buildHeading(QVBoxLayout *column, const AppLocalizations &texts)
{
    const WizardStufeStatus &record = m_view.record;
    m_title = WizardReviewLabels::stufeTitle(record.stufe, texts);
    auto *heading = new QHBoxLayout();
    heading->setSpacing(8);
    auto *number = new RoundedLabel(QString::number(record.stufe));
    number->setFixedSize(24, 24);
    number->setAlignment(Qt::AlignCenter);
    number->setFont(stufeRowFont(0, QFont::Bold));
    number->setColors(QColor(0x15, 0x65, 0xC0), Qt::white);
    number->setRadius(12);
    number->setAttribute(Qt::WA_TransparentForMouseEvents);
    heading->addWidget(number);
    heading->addWidget(stufeRowText(m_title, stufeRowFont(0, QFont::Bold), kStufeRowText), 1);
    m_expandIcon = stufeRowIcon(m_view.expanded ? QStringLiteral("expand_less")
                                                : QStringLiteral("expand_more"),
                                kStufeRowGrey, 22, this);
    heading->addWidget(m_expandIcon);
    column->addLayout(heading);

    if (record.geprueftAm)
        m_dateLine = texts.wizardFinalStufeReviewedAt() + QLatin1Char(' ')
                     + stufeRowFormatted(record.geprueftAm);
    else if (record.ausgefuelltAm)
        m_dateLine = texts.wizardFinalStufeFilledAt() + QLatin1Char(' ')
                     + stufeRowFormatted(record.ausgefuelltAm);
    if (!m_dateLine.isEmpty())
        column->addWidget(stufeRowText(m_dateLine, stufeRowFont(12), kStufeRowMuted));

    QString icon;
    QColor color;
    if (record.status == QLatin1String("geprueft")) {
        icon = QStringLiteral("check_circle");
        color = kStufeRowGreen;
        m_badgeText = texts.wizardFinalStufeStatusApproved();
    } else if (record.status == QLatin1String("ausgefuellt")) {
        icon = QStringLiteral("hourglass_empty");
        color = kStufeRowAmber;
        m_badgeText = texts.wizardFinalStufeStatusPending();
    } else if (record.status == QLatin1String("abgelehnt")) {
        icon = QStringLiteral("cancel");
        color = kStufeRowRed;
        m_badgeText = texts.wizardFinalStufeStatusRejected();
    } else {
        icon = QStringLiteral("remove_circle_outline");
        color = kStufeRowGrey;
        m_badgeText = texts.wizardFinalStufeStatusSkipped();
    }
    auto *badgeRow = new QHBoxLayout();
    badgeRow->setSpacing(4);
    auto *badge = new Pill(m_badgeText);
    badge->setIconName(icon);
    QColor tint = color;
    tint.setAlpha(36);
    // The word in a deeper shade of its colour, readable on the tint.
    badge->setColors(tint, color.darker(170));
    badgeRow->addWidget(badge);
    badgeRow->addSpacing(6);
    for (const QString &dot : dots()) {
        if (dot == QLatin1String("rejected"))
            badgeRow->addWidget(stufeRowIcon(QStringLiteral("cancel"), kStufeRowRed, 16, this));
        else if (dot == QLatin1String("approved"))
            badgeRow->addWidget(
                stufeRowIcon(QStringLiteral("check_circle"), kStufeRowGreen, 16, this));
        else
            badgeRow->addWidget(
                stufeRowIcon(QStringLiteral("radio_button_unchecked"), kStufeRowGrey, 16, this));
    }
    badgeRow->addStretch(1);
    column->addLayout(badgeRow);
}

void WizardStufeRow::buildNote(QVBoxLayout *column, const AppLocalizations &texts)
{
    if (!m_view.record.notiz)
        return;
    const QString note = *m_view.record.notiz;
    QVBoxLayout *inner = nullptr;
    RoundedPanel *box = stufeRowBox(QColor(0xFF, 0xF5, 0xF5), QColor(0xE5, 0x73, 0x73), inner);
    inner->addWidget(stufeRowText(texts.wizardFinalStufeRejectionReason(),
                                  stufeRowFont(12, QFont::Bold), QColor(0xB7, 0x1C, 0x1C)));
    const QList<WizardReviewNoteLine> lines = WizardReviewNote::parse(note);
    if (WizardReviewNote::hasLabels(lines)) {
        for (const WizardReviewNoteLine &line : lines) {
            auto *entry = new QHBoxLayout();
            entry->setSpacing(6);
            entry->addWidget(stufeRowIcon(QStringLiteral("close"), kStufeRowRed, 14, this), 0,
                             Qt::AlignTop);
            if (!line.label.isEmpty()) {
                entry->addWidget(stufeRowText(line.label + QStringLiteral(": "),
                                              stufeRowFont(0, QFont::Bold), kStufeRowText),
                                 0, Qt::AlignTop);
                m_noteEntries.append(line.label + QStringLiteral(": ") + line.reason);
            } else {
                m_noteEntries.append(line.reason);
            }
            entry->addWidget(stufeRowText(line.reason, stufeRowFont(), kStufeRowText), 1);
            inner->addLayout(entry);
        }
    } else {
        m_noteEntries.append(note);
        inner->addWidget(stufeRowText(note, stufeRowFont(), kStufeRowText));
    }
    m_noteBox = box;
    column->addWidget(box);
}

void WizardStufeRow::buildPreview(QVBoxLayout *column, const AppLocalizations &texts)
{
    QVBoxLayout *inner = nullptr;
    RoundedPanel *box = stufeRowBox(Qt::white, kStufeRowLine, inner);
    if (m_view.preview.isEmpty()) {
        m_noData = true;
        inner->addWidget(stufeRowText(texts.wizardFinalStufeNoDataYet(),
                                      stufeRowFont(0, QFont::Normal, true), kStufeRowGrey));
    }
    for (const WizardPreviewEntry &entry : m_view.preview) {
        auto *line = new QHBoxLayout();
        line->setSpacing(8);
        QLabel *label = stufeRowText(entry.label, stufeRowFont(12), kStufeRowLabel);
        label->setFixedWidth(120);
        line->addWidget(label, 0, Qt::AlignTop);
        if (entry.value.isEmpty())
            line->addWidget(
                stufeRowText(QStringLiteral("—"), stufeRowFont(), QColor(0xBD, 0xBD, 0xBD)), 1);
        else
            line->addWidget(stufeRowText(entry.value, stufeRowFont(), kStufeRowText), 1);
        inner->addLayout(line);
    }
    column->addWidget(box);
}

void WizardStufeRow::buildApprovals(QVBoxLayout *column, const AppLocalizations &texts)
{
    const WizardStufeStatus &record = m_view.record;
    QVBoxLayout *inner = nullptr;
    RoundedPanel *box = stufeRowBox(Qt::white, kStufeRowLine, inner);
    const int approved = record.approvalCount();
    const bool anyRejection =
        std::any_of(record.approvals.begin(), record.approvals.end(),
                    [](const WizardStufeApproval &approval) { return approval.isRejection(); });
    m_approvalsHeader = texts.wizardFinalApprovalsHeader(approved, 2);
    inner->addWidget(
        stufeRowText(m_approvalsHeader, stufeRowFont(0, QFont::Bold), QColor(0x42, 0x42, 0x42)));
    auto addLine = [&](const WizardStufeApproval &approval, bool rejected) {
        auto *line = new QHBoxLayout();
        line->setSpacing(6);
        line->addWidget(stufeRowIcon(rejected ? QStringLiteral("close") : QStringLiteral("check"),
                                     rejected ? kStufeRowRed : kStufeRowGreen, 16, this),
                        0, Qt::AlignTop);
        auto *text = new QVBoxLayout();
        text->setSpacing(0);
        auto *nameRow = new QHBoxLayout();
        nameRow->setSpacing(6);
        nameRow->addWidget(stufeRowText(approval.approverName, stufeRowFont(), kStufeRowText));
        QString shown = approval.approverName;
        if (rejected) {
            auto *tag = new RoundedLabel(texts.wizardFinalApprovalRejected());
            tag->setFont(stufeRowFont(10, QFont::Bold));
            tag->setColors(kStufeRowRed, Qt::white);
            tag->setRadius(4);
            tag->setContentsMargins(4, 1, 4, 1);
            tag->setAttribute(Qt::WA_TransparentForMouseEvents);
            nameRow->addWidget(tag);
            shown += QLatin1Char(' ') + texts.wizardFinalApprovalRejected();
        }
        nameRow->addStretch(1);
        text->addLayout(nameRow);
        if (approval.approvedAt) {
            const QString when = stufeRowFormatted(approval.approvedAt);
            text->addWidget(stufeRowText(when, stufeRowFont(11), kStufeRowLabel));
            shown += QLatin1Char(' ') + when;
        }
        line->addLayout(text, 1);
        inner->addLayout(line);
        m_approvalLines.append(shown);
    };
    for (const WizardStufeApproval &approval : record.approvals) {
        if (approval.isApproval())
            addLine(approval, false);
    }
    if (approved < 2 && !anyRejection) {
        auto *line = new QHBoxLayout();
        line->addWidget(stufeRowIcon(QStringLiteral("schedule"), kStufeRowGrey, 16, this));
        line->addWidget(
            stufeRowText(texts.wizardFinalApprovalAwaiting(), stufeRowFont(), kStufeRowLabel), 1);
        inner->addLayout(line);
        m_approvalLines.append(texts.wizardFinalApprovalAwaiting());
    }
    for (const WizardStufeApproval &approval : record.approvals) {
        if (approval.isRejection())
            addLine(approval, true);
    }
    column->addWidget(box);
}

void WizardStufeRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT toggled(m_view.record.stufe);
        return;
    }
    RoundedPanel::mouseReleaseEvent(event);
}

void WizardStufeRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter) {
        Q_EMIT toggled(m_view.record.stufe);
        return;
    }
    RoundedPanel::keyPressEvent(event);
}
