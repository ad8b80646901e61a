/*
 * Builds the card of one stage: a header, and a body with the banners and the form that was handed
 * in. setState() stores the kind, status, note and previous stage and calls applyKind(), which
 * redraws colours, icons and visibility and ends in retranslate() for the words. A click on the
 * header runs toggle() and setExpanded(), which show the body for Kind::Open alone. The status
 * decides the pill, the status icon and the banners together, so a new status value needs a branch
 * in each of those places.
 */
#include "widgets/verification/verification_stage_card.h"

#include "l10n/app_localizations.h"
#include "services/verification/verification_rules.h"
#include "widgets/kit/layout_batch.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/verification/verification_notice_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QRgb kStageGreen = 0xFF4CAF50;
constexpr QRgb kStageBlue = 0xFF2196F3;
constexpr QRgb kStageRed = 0xFFF44336;
constexpr QRgb kStageGrey = 0xFF616161;
constexpr QRgb kStageOrange = 0xFFFF9800;
constexpr QRgb kStageAmber = 0xFFFFA000;
constexpr QRgb kStageGreyedFill = 0xFFF5F5F5;

// Indexed by stage minus 1, like the digits below: stage 4 takes entry 3, "credit_card". A card's
// stage must therefore be 1 to 5, as applyKind() indexes with it directly.
const char *const kStageIcons[] = {"person", "badge", "account_balance_wallet", "credit_card",
                                   "calendar_today"};
const char16_t *const kCircledDigits[] = {u"①", u"②", u"③", u"④", u"⑤"};

QColor stageTint(QRgb color, qreal alpha)
{
    QColor tint = QColor::fromRgb(color);
    tint.setAlphaF(float(alpha));
    return tint;
}

// Changes WindowText alone, the role a QLabel draws its text with, and keeps the rest of the
// widget's palette.
void stageTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

// The form must not be null: it is moved into the body, and the card owns it from then on. Until
// the first setState() the card shows the default kind, Locked.
VerificationStageCard::VerificationStageCard(int stufe, QWidget *form, QWidget *parent)
    : RoundedPanel(parent)
    , m_stufe(stufe)
    , m_form(form)
{
    setObjectName(QStringLiteral("VerificationStageCard%1").arg(stufe));
    setRadius(12);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new RoundedPanel(this);
    m_header->setRadius(12);
    m_header->setFill(Qt::transparent);
    auto *headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(16, 12, 16, 12);
    headerColumn->setSpacing(4);
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    m_statusIcon = new QLabel(m_header);
    m_statusIcon->setFixedSize(24, 24);
    row->addWidget(m_statusIcon);
    m_stageIcon = new QLabel(m_header);
    m_stageIcon->setFixedSize(24, 24);
    row->addWidget(m_stageIcon);
    m_title = PlainText::label(QString(), m_header);
    m_title->setFont(Theme::font(15.0 / 14.0, QFont::Medium));
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
    m_pill = new Pill(QString(), m_header);
    row->addWidget(m_pill);
    m_arrow = new QLabel(m_header);
    m_arrow->setFixedSize(24, 24);
    row->addWidget(m_arrow);
    headerColumn->addLayout(row);
    m_line = PlainText::label(QString(), m_header);
    m_line->setWordWrap(true);
    m_line->setFont(Theme::font(13.0 / 14.0));
    // Lines the text up under the title: 24 + 10 + 24 + 10 = 68, two icons with the row's spacing
    // after each.
    m_line->setContentsMargins(68, 0, 0, 0);
    headerColumn->addWidget(m_line);
    column->addWidget(m_header);
    connect(m_header, &RoundedPanel::clicked, this, &VerificationStageCard::toggle);

    m_body = new QWidget(this);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(16, 0, 16, 16);
    body->setSpacing(12);
    // The order here is the order on screen, and bannerTexts() lists them the same way.
    m_rejected = new VerificationNoticeBox(QStringLiteral("warning"), kStageRed, m_body);
    m_waiting = new VerificationNoticeBox(QStringLiteral("hourglass_empty"), kStageBlue, m_body);
    m_approved = new VerificationNoticeBox(QStringLiteral("check_circle"), kStageGreen, m_body);
    m_viaChat = new VerificationNoticeBox(QStringLiteral("chat"), kStageOrange, m_body);
    for (QWidget *banner : {static_cast<QWidget *>(m_rejected), static_cast<QWidget *>(m_waiting),
                            static_cast<QWidget *>(m_approved), static_cast<QWidget *>(m_viaChat)})
        body->addWidget(banner);
    form->setParent(m_body);
    body->addWidget(form);
    column->addWidget(m_body);
    m_body->hide();
    // Needs every widget above, since it sets header, body and banners in one go.
    applyKind();
}

QRgb VerificationStageCard::statusColor(const QString &status)
{
    if (status == VerificationRules::geprueft)
        return kStageGreen;
    if (status == VerificationRules::ausgefuellt)
        return kStageBlue;
    if (status == VerificationRules::abgelehnt)
        return kStageRed;
    return kStageGrey;
}

QString VerificationStageCard::statusIcon(const QString &status)
{
    if (status == VerificationRules::geprueft)
        return QStringLiteral("check_circle");
    if (status == VerificationRules::ausgefuellt)
        return QStringLiteral("hourglass_empty");
    if (status == VerificationRules::abgelehnt)
        return QStringLiteral("cancel");
    return QStringLiteral("radio_button_unchecked");
}

QString VerificationStageCard::stageTitle(int stufe, const AppLocalizations &texts)
{
    QString name;
    switch (stufe) {
    case 1:
        name = texts.stufe1_name();
        break;
    case 2:
        name = texts.stufe2_name();
        break;
    case 3:
        name = texts.stufe3_name();
        break;
    case 4:
        name = texts.stufe4_name();
        break;
    case 5:
        name = texts.stufe5_name();
        break;
    default:
        // Returning here also keeps the digit lookup below within its five entries: 3 gives "③ "
        // and the name, 7 gives just "7".
        return QString::number(stufe);
    }
    return QString::fromUtf16(kCircledDigits[stufe - 1]) + QLatin1Char(' ') + name;
}

void VerificationStageCard::setState(Kind kind, const QString &status,
                                     const std::optional<QString> &note, int previousStage)
{
    // All four values are compared, so the pixmaps and texts are redone on a real change only. A
    // missing note and an empty one count as different, though neither shows the rejection banner.
    if (kind == m_kind && status == m_status && note == m_note && previousStage == m_previousStage)
        return;
    m_kind = kind;
    m_status = status;
    m_note = note;
    m_previousStage = previousStage;
    applyKind();
}

void VerificationStageCard::setExpanded(bool expanded)
{
    // A skipped or locked card stays shut: the request to open it is dropped, not kept for the
    // time it becomes open.
    const bool open = expanded && m_kind == Kind::Open;
    if (open == m_expanded)
        return;
    m_expanded = open;
    m_body->setVisible(open);
    m_arrow->setPixmap(
        MaterialIcons::pixmap(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                              QColor::fromRgb(0xFF616161), 24, devicePixelRatioF()));
}

void VerificationStageCard::toggle()
{
    setExpanded(!m_expanded);
}

QString VerificationStageCard::titleText() const
{
    return m_title->text();
}

QString VerificationStageCard::lineText() const
{
    // isHidden() asks for the label's own flag; isVisible() would also be false while the card or
    // a parent is not on screen.
    return m_line->isHidden() ? QString() : m_line->text();
}

QStringList VerificationStageCard::bannerTexts() const
{
    QStringList texts;
    for (VerificationNoticeBox *banner : {m_rejected, m_waiting, m_approved, m_viaChat}) {
        // The own flag again, so the banners are listed even while the body is collapsed.
        if (!banner->isHidden())
            texts << banner->text();
    }
    return texts;
}

void VerificationStageCard::applyKind()
{
    // The three batches live until the method returns, so they span the visibility changes and the
    // texts set by retranslate() as well.
    const LayoutBatch batch(this);
    const LayoutBatch headerBatch(m_header);
    const LayoutBatch bodyBatch(m_body);
    const bool open = m_kind == Kind::Open;
    const qreal dpr = devicePixelRatioF();
    m_header->setClickable(open);
    setFill(QColor::fromRgb(open ? 0xFFFFFFFF : kStageGreyedFill));
    setBorder(QColor::fromRgb(0xFFE0E0E0));
    m_arrow->setVisible(open);
    if (!open) {
        // Leaving Open forgets the expansion, so a card that opens again later starts collapsed.
        m_expanded = false;
        m_body->hide();
    } else {
        // Drawn here too, because setExpanded() returns early when nothing changes and a newly
        // opened card would have no arrow.
        m_arrow->setPixmap(MaterialIcons::pixmap(m_expanded ? QStringLiteral("expand_less")
                                                            : QStringLiteral("expand_more"),
                                                 QColor::fromRgb(0xFF616161), 24, dpr));
    }
    const QColor grey = QColor::fromRgb(kStageGrey);
    switch (m_kind) {
    case Kind::Skipped:
        m_statusIcon->setPixmap(MaterialIcons::pixmap(QStringLiteral("block"), grey, 24, dpr));
        m_pill->setColors(stageTint(kStageAmber, 0.15), QColor::fromRgb(0xFF9A4A00));
        break;
    case Kind::Locked:
        m_statusIcon->setPixmap(MaterialIcons::pixmap(QStringLiteral("lock"), grey, 24, dpr));
        m_pill->setColors(stageTint(kStageGrey, 0.15), QColor::fromRgb(0xFF616161));
        break;
    case Kind::Open: {
        const QRgb color = statusColor(m_status);
        m_statusIcon->setPixmap(
            MaterialIcons::pixmap(statusIcon(m_status), QColor::fromRgb(color), 24, dpr));
        // The word in a deeper shade of its colour, readable on the tint.
        m_pill->setColors(stageTint(color, 0.15), QColor::fromRgb(color).darker(170));
        break;
    }
    }
    m_stageIcon->setPixmap(MaterialIcons::pixmap(QString::fromLatin1(kStageIcons[m_stufe - 1]),
                                                 open ? QColor::fromRgb(0xFF4A90D9) : grey, 24,
                                                 dpr));
    stageTextColor(m_title, open ? QColor::fromRgb(0xFF212121) : grey);
    stageTextColor(m_line, grey);
    m_line->setVisible(!open);
    // A rejection without a reason shows no banner; the red pill and icon tell it alone.
    m_rejected->setVisible(open && m_status == VerificationRules::abgelehnt && m_note
                           && !m_note->isEmpty());
    m_waiting->setVisible(open && m_status == VerificationRules::ausgefuellt);
    m_approved->setVisible(open && m_status == VerificationRules::geprueft);
    // Goes with the approval banner: both depend on the same status.
    m_viaChat->setVisible(open && m_status == VerificationRules::geprueft);
    retranslate();
}

void VerificationStageCard::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_title->setText(stageTitle(m_stufe, *l10n));
    switch (m_kind) {
    case Kind::Skipped:
        m_line->setText(l10n->socialBenefitsExempt());
        m_pill->setText(l10n->notApplicable());
        break;
    case Kind::Locked:
        m_line->setText(l10n->completePreviousStep(m_previousStage));
        m_pill->setText(l10n->locked());
        break;
    // m_line keeps its older text here, which goes unseen because applyKind() hides it for an open
    // card.
    case Kind::Open:
        if (m_status == VerificationRules::geprueft)
            m_pill->setText(l10n->verifyStatus_geprueft());
        else if (m_status == VerificationRules::ausgefuellt)
            m_pill->setText(l10n->verifyStatus_ausgefuellt());
        else if (m_status == VerificationRules::abgelehnt)
            m_pill->setText(l10n->verifyStatus_abgelehnt());
        else
            m_pill->setText(l10n->verifyStatus_offen());
        break;
    }
    // Built from the title and the pill, so it has to follow both: title, comma, status word.
    m_header->setAccessibleName(m_title->text() + QStringLiteral(", ") + m_pill->text());
    // A missing note becomes an empty string; the banner is hidden then.
    m_rejected->setText(l10n->rejectedNote(m_note.value_or(QString())));
    m_waiting->setText(l10n->waitingForReview());
    m_approved->setText(l10n->stepApproved());
    m_viaChat->setText(l10n->changesViaChat());
}
