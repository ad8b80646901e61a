#include "widgets/wizard/wizard_stufe_row.h"

#include "l10n/app_localizations.h"
#include "services/wizard/wizard_review_labels.h"
#include "services/wizard/wizard_review_note.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kStufeRowGreen(0x2E, 0x7D, 0x32);
const QColor kStufeRowAmber(0xEF, 0x8F, 0x00);
const QColor kStufeRowRed(0xC6, 0x28, 0x28);
const QColor kStufeRowGrey(0x9E, 0x9E, 0x9E);
const QColor kStufeRowText(0x21, 0x21, 0x21);

QLabel *stufeRowIcon(const QString &name, const QColor &color, int size, const QWidget *owner)
{
    auto *icon = new QLabel();
    icon->setPixmap(MaterialIcons::pixmap(name, color, size, owner->devicePixelRatioF()));
    icon->setFixedSize(size, size);
    return icon;
}

QLabel *stufeRowText(const QString &text, const QString &style = QString())
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style));
    return label;
}

QString stufeRowFormatted(const std::optional<QDateTime> &moment)
{
    return moment ? WizardStufePreview::fmtDateTime(*moment) : QString();
}

} // namespace

WizardStufeRow::WizardStufeRow(View view, const AppLocalizations &texts, QWidget *parent)
    : QFrame(parent)
    , m_view(std::move(view))
{
    setObjectName(QStringLiteral("WizardStufeRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(isTinted() ? QStringLiteral("#WizardStufeRow { background: #FFEBEE; border: "
                                              "1.5px solid #C62828; border-radius: 12px; }")
                             : QStringLiteral("#WizardStufeRow { background: #F5F5F5; border: "
                                              "1px solid #E0E0E0; border-radius: 12px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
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
    if (m_view.expanded) {
        buildPreview(column, texts);
        if (!m_view.record.approvals.isEmpty())
            buildApprovals(column, texts);
    }
    setAccessibleName(m_title);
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
    auto *number = new QLabel(QString::number(record.stufe));
    number->setFixedSize(24, 24);
    number->setAlignment(Qt::AlignCenter);
    number->setStyleSheet(QStringLiteral(
        "QLabel { background: #1565C0; color: white; border-radius: 12px; font-weight: bold; }"));
    heading->addWidget(number);
    heading->addWidget(stufeRowText(m_title, QStringLiteral("font-weight: bold; color: #212121;")),
                       1);
    heading->addWidget(stufeRowIcon(m_view.expanded ? QStringLiteral("expand_less")
                                                    : QStringLiteral("expand_more"),
                                    kStufeRowGrey, 22, this));
    column->addLayout(heading);

    if (record.geprueftAm)
        m_dateLine = texts.wizardFinalStufeReviewedAt() + QLatin1Char(' ')
                     + stufeRowFormatted(record.geprueftAm);
    else if (record.ausgefuelltAm)
        m_dateLine = texts.wizardFinalStufeFilledAt() + QLatin1Char(' ')
                     + stufeRowFormatted(record.ausgefuelltAm);
    if (!m_dateLine.isEmpty())
        column->addWidget(
            stufeRowText(m_dateLine, QStringLiteral("color: #616161; font-size: 12px;")));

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
    badge->setColors(tint, color);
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
    auto *box = new QFrame();
    box->setObjectName(QStringLiteral("WizardStufeNote"));
    box->setStyleSheet(QStringLiteral("#WizardStufeNote { background: #FFF5F5; border: 1px solid "
                                      "#E57373; border-radius: 8px; }"));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(10, 8, 10, 8);
    inner->setSpacing(4);
    inner->addWidget(
        stufeRowText(texts.wizardFinalStufeRejectionReason(),
                     QStringLiteral("color: #B71C1C; font-weight: bold; font-size: 12px;")));
    const QList<WizardReviewNoteLine> lines = WizardReviewNote::parse(note);
    if (WizardReviewNote::hasLabels(lines)) {
        for (const WizardReviewNoteLine &line : lines) {
            auto *entry = new QHBoxLayout();
            entry->setSpacing(6);
            entry->addWidget(stufeRowIcon(QStringLiteral("close"), kStufeRowRed, 14, this), 0,
                             Qt::AlignTop);
            if (!line.label.isEmpty()) {
                entry->addWidget(stufeRowText(line.label + QStringLiteral(": "),
                                              QStringLiteral("font-weight: bold; color: #212121;")),
                                 0, Qt::AlignTop);
                m_noteEntries.append(line.label + QStringLiteral(": ") + line.reason);
            } else {
                m_noteEntries.append(line.reason);
            }
            entry->addWidget(stufeRowText(line.reason, QStringLiteral("color: #212121;")), 1);
            inner->addLayout(entry);
        }
    } else {
        m_noteEntries.append(note);
        inner->addWidget(stufeRowText(note, QStringLiteral("color: #212121;")));
    }
    m_noteBox = box;
    column->addWidget(box);
}

void WizardStufeRow::buildPreview(QVBoxLayout *column, const AppLocalizations &texts)
{
    auto *box = new QFrame();
    box->setObjectName(QStringLiteral("WizardStufePreview"));
    box->setStyleSheet(QStringLiteral("#WizardStufePreview { background: white; border: 1px solid "
                                      "#E0E0E0; border-radius: 8px; }"));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(10, 8, 10, 8);
    inner->setSpacing(4);
    if (m_view.preview.isEmpty()) {
        m_noData = true;
        inner->addWidget(stufeRowText(texts.wizardFinalStufeNoDataYet(),
                                      QStringLiteral("color: #9E9E9E; font-style: italic;")));
    }
    for (const WizardPreviewEntry &entry : m_view.preview) {
        auto *line = new QHBoxLayout();
        line->setSpacing(8);
        QLabel *label =
            stufeRowText(entry.label, QStringLiteral("color: #757575; font-size: 12px;"));
        label->setFixedWidth(120);
        line->addWidget(label, 0, Qt::AlignTop);
        if (entry.value.isEmpty())
            line->addWidget(stufeRowText(QStringLiteral("—"), QStringLiteral("color: #BDBDBD;")),
                            1);
        else
            line->addWidget(stufeRowText(entry.value, QStringLiteral("color: #212121;")), 1);
        inner->addLayout(line);
    }
    column->addWidget(box);
}

void WizardStufeRow::buildApprovals(QVBoxLayout *column, const AppLocalizations &texts)
{
    const WizardStufeStatus &record = m_view.record;
    auto *box = new QFrame();
    box->setObjectName(QStringLiteral("WizardStufeApprovals"));
    box->setStyleSheet(QStringLiteral("#WizardStufeApprovals { background: white; border: 1px "
                                      "solid #E0E0E0; border-radius: 8px; }"));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(10, 8, 10, 8);
    inner->setSpacing(4);
    const int approved = record.approvalCount();
    const bool anyRejection =
        std::any_of(record.approvals.begin(), record.approvals.end(),
                    [](const WizardStufeApproval &approval) { return approval.isRejection(); });
    m_approvalsHeader = texts.wizardFinalApprovalsHeader(approved, 2);
    inner->addWidget(
        stufeRowText(m_approvalsHeader, QStringLiteral("font-weight: bold; color: #424242;")));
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
        nameRow->addWidget(stufeRowText(approval.approverName, QStringLiteral("color: #212121;")));
        QString shown = approval.approverName;
        if (rejected) {
            auto *tag = new QLabel(texts.wizardFinalApprovalRejected());
            tag->setStyleSheet(QStringLiteral(
                "QLabel { color: white; background: #C62828; border-radius: 4px; padding: 1px "
                "4px; font-size: 10px; font-weight: bold; }"));
            nameRow->addWidget(tag);
            shown += QLatin1Char(' ') + texts.wizardFinalApprovalRejected();
        }
        nameRow->addStretch(1);
        text->addLayout(nameRow);
        if (approval.approvedAt) {
            const QString when = stufeRowFormatted(approval.approvedAt);
            text->addWidget(stufeRowText(when, QStringLiteral("color: #757575; font-size: 11px;")));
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
            stufeRowText(texts.wizardFinalApprovalAwaiting(), QStringLiteral("color: #757575;")),
            1);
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
    QFrame::mouseReleaseEvent(event);
}

void WizardStufeRow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
        || event->key() == Qt::Key_Enter) {
        Q_EMIT toggled(m_view.record.stufe);
        return;
    }
    QFrame::keyPressEvent(event);
}
