/*
 * Draws a fee card whose look follows from two values, the state and the year. The constructor
 * builds the widgets once, mostly without text, and then calls applyState(). That method sets
 * colours, icon and visibility and ends in retranslate(), which writes the texts. A change of year
 * needs only retranslate(), a change of state needs both.
 */
#include "widgets/dashboard/beitrag_card.h"

#include "l10n/app_localizations.h"
#include "utils/clock.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/progress_ring.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QRgb kFeeGreen = 0xFF4CAF50;
constexpr QRgb kFeeOrange = 0xFFFF9800;
constexpr QRgb kFeeGrey = 0xFF757575;

// The colours and the icon name of the status pill for one state. The icon name is Latin-1 text,
// converted in applyState().
struct FeePillLook
{
    QRgb fill;
    QRgb border;
    QRgb ink;
    const char *icon;
};

constexpr FeePillLook kFeePaid{0xFFC8E6C9, 0xFF81C784, 0xFF388E3C, "check_circle"};
constexpr FeePillLook kFeePending{0xFFFFE0B2, 0xFFFFB74D, 0xFFF57C00, "schedule"};
constexpr FeePillLook kFeeFailed{0xFFFFCDD2, 0xFFE57373, 0xFFD32F2F, "error_outline"};

// QLabel draws its text with the WindowText role. Changing a copy of the widget's own palette
// leaves its other colours as they are.
void feeTextColor(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    widget->setPalette(palette);
}

// The stretch between the labels pushes them to opposite ends. The row has no parent until the
// caller adds it to a layout, which then owns it.
QHBoxLayout *feeSpreadRow(QLabel *start, QLabel *end)
{
    auto *row = new QHBoxLayout();
    row->addWidget(start);
    row->addStretch(1);
    row->addWidget(end);
    return row;
}

} // namespace

BeitragCard::BeitragCard(QWidget *parent)
    : RoundedPanel(parent)
    , m_year(Clock::today().year())
{
    setObjectName(QStringLiteral("BeitragCard"));
    setFill(palette().color(QPalette::Base));
    setRadius(16);
    setShadow(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *top = new QHBoxLayout();
    top->setSpacing(14);
    auto *iconGround = new RoundedPanel(this);
    iconGround->setObjectName(QStringLiteral("feeIconGround"));
    // The ground is 44 px wide: 24 px of icon plus a margin of 10 px on each side. Changing one of
    // these numbers means changing the others.
    iconGround->setRadius(10);
    iconGround->setFixedSize(44, 44);
    auto *groundLayout = new QVBoxLayout(iconGround);
    groundLayout->setContentsMargins(10, 10, 10, 10);
    m_icon = new QLabel(iconGround);
    m_icon->setFixedSize(24, 24);
    // The pixmap is fitted to the label's 24 px box, whatever its own pixel size.
    m_icon->setScaledContents(true);
    groundLayout->addWidget(m_icon);
    top->addWidget(iconGround, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    // In a narrow window the title gives way (cut with "…"), the status keeps its whole text.
    m_title = new ElidedLabel(QString(), this);
    m_title->setMaxLines(1);
    m_title->setFont(Theme::font(16.0 / 14.0, QFont::Bold));
    texts->addWidget(m_title);
    m_yearLabel = new ElidedLabel(QString(), this);
    m_yearLabel->setMaxLines(1);
    feeTextColor(m_yearLabel, kFeeGrey);
    texts->addWidget(m_yearLabel);
    // The stretch factor gives the texts the width that spinner and pill leave over.
    top->addLayout(texts, 1);

    m_spinner = new ProgressRing(20, this);
    top->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_status = new Pill(QString(), this);
    m_status->setFont(Theme::font(12.0 / 14.0, QFont::DemiBold));
    top->addWidget(m_status, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(0,0,0,30);"));
    column->addWidget(divider);

    m_amountLabel = PlainText::label(QString(), this);
    feeTextColor(m_amountLabel, kFeeGrey);
    // The amount is set once here, as it depends on neither state, year nor language.
    m_amount = PlainText::label(amount(), this);
    m_amount->setFont(Theme::font(1.0, QFont::Bold));
    column->addLayout(feeSpreadRow(m_amountLabel, m_amount));
    m_dueLabel = PlainText::label(QString(), this);
    feeTextColor(m_dueLabel, kFeeGrey);
    m_due = PlainText::label(QString(), this);
    m_due->setFont(Theme::font(1.0, QFont::Bold));
    column->addLayout(feeSpreadRow(m_dueLabel, m_due));

    // This has to come last, because applyState() and the retranslate() it calls use nearly all
    // the widgets created above.
    applyState();
}

void BeitragCard::setState(State state)
{
    // The state is stored first, since applyState() and retranslate() both read it from the
    // member.
    m_state = state;
    applyState();
}

void BeitragCard::setYear(int year)
{
    m_year = year;
    // Colours, icon and visibility do not depend on the year, so only the texts are written again.
    retranslate();
}

bool BeitragCard::spinnerShown() const
{
    // isHidden() tells what applyState() asked for, even while the card itself is not on screen;
    // isVisible() would be false then.
    return !m_spinner->isHidden();
}

QString BeitragCard::statusText() const
{
    // While loading the pill is hidden, and the result is an empty string.
    return m_status->isHidden() ? QString() : m_status->text();
}

QString BeitragCard::yearText() const
{
    return m_yearLabel->text();
}

QString BeitragCard::amountText() const
{
    return m_amount->text();
}

QString BeitragCard::dueText() const
{
    return m_due->text();
}

void BeitragCard::retranslate()
{
    // The due date needs no translation, so it is set before the early return and follows the year
    // even when no localizations are found. For 2025 it reads "31.03.2025".
    PlainText::set(m_due, QStringLiteral("31.03.") + QString::number(m_year));
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_title->setText(l10n->membershipFee());
    m_yearLabel->setText(l10n->annualFeeYear(QString::number(m_year)));
    PlainText::set(m_amountLabel, l10n->amount());
    PlainText::set(m_dueLabel, l10n->dueBy());
    // The pill's text depends on state and language together, so it is chosen here and a language
    // change keeps the right one.
    switch (m_state) {
    case State::Paid:
        m_status->setText(l10n->paid());
        break;
    case State::Pending:
        m_status->setText(l10n->statusPending());
        break;
    case State::Failed:
        m_status->setText(l10n->errorLoading());
        break;
    case State::Loading:
        m_status->setText(QString());
        break;
    }
}

void BeitragCard::applyState()
{
    const bool paid = m_state == State::Paid;
    // The icon knows only paid and not paid: a failed load has an orange icon beside a red pill.
    const QColor tone = QColor::fromRgb(paid ? kFeeGreen : kFeeOrange);
    m_icon->setPixmap(MaterialIcons::pixmap(QStringLiteral("euro"), tone, 24, 2.0));
    QColor tint = tone;
    tint.setAlphaF(0.15f);
    // The cast holds because the constructor makes the icon label a child of a RoundedPanel.
    // Putting the label into another kind of parent would break it.
    static_cast<RoundedPanel *>(m_icon->parentWidget())->setFill(tint);

    // Exactly one of spinner and pill is shown, in every state.
    m_spinner->setVisible(m_state == State::Loading);
    m_status->setVisible(m_state != State::Loading);
    // Loading falls through to the pending look, which has no visible effect because the pill is
    // hidden then.
    const FeePillLook &look =
        paid ? kFeePaid : (m_state == State::Failed ? kFeeFailed : kFeePending);
    m_status->setColors(QColor::fromRgb(look.fill), QColor::fromRgb(look.ink));
    m_status->setBorder(QColor::fromRgb(look.border));
    m_status->setIconName(QString::fromLatin1(look.icon));
    retranslate();
}
