/*
 * Shows how many verification steps are done as a count and a bar. setProgress() is the way in: it
 * stores both numbers, and color() and retranslate() then derive the colour and the wording from
 * them, so the numbers must be stored first. retranslate() can also run alone, as it keeps the
 * progress.
 */
#include "widgets/verification/verification_progress_card.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr QRgb kProgressGreen = 0xFF4CAF50;
constexpr QRgb kProgressBlue = 0xFF2196F3;
} // namespace

VerificationProgressCard::VerificationProgressCard(QWidget *parent)
    : RoundedPanel(parent)
{
    setRadius(12);
    setFill(Qt::white);
    setBorder(QColor::fromRgb(0xFFE0E0E0));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *row = new QHBoxLayout();
    m_title = PlainText::label(QString(), this);
    m_title->setFont(Theme::font(16.0 / 14.0, QFont::Bold));
    row->addWidget(m_title, 1);
    m_steps = PlainText::label(QString(), this);
    m_steps->setFont(Theme::font(1.0, QFont::Bold));
    row->addWidget(m_steps);
    column->addLayout(row);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    column->addWidget(m_bar);
    // Draws the starting state; the labels and the bar must exist by now.
    setProgress(0, 5);
}

void VerificationProgressCard::setProgress(int count, int total)
{
    m_count = count;
    m_total = total;
    // The range goes first, since QProgressBar ignores a value outside it. A total of 0 becomes a
    // range of 0 to 1, because 0 to 0 would show a busy bar.
    m_bar->setRange(0, total > 0 ? total : 1);
    m_bar->setValue(count);
    const QColor colour = color();
    // A new style sheet parses and polishes the bar again: only when the colour changes.
    const QString style = QStringLiteral("QProgressBar { background: #E0E0E0; border: none; "
                                         "border-radius: 4px; } QProgressBar::chunk { "
                                         "background: %1; border-radius: 4px; }")
                              .arg(colour.name());
    if (m_bar->styleSheet() != style)
        m_bar->setStyleSheet(style);
    QPalette palette = m_steps->palette();
    palette.setColor(QPalette::WindowText, colour);
    m_steps->setPalette(palette);
    retranslate();
}

QString VerificationProgressCard::stepsText() const
{
    return m_steps->text();
}

QColor VerificationProgressCard::color() const
{
    // 3 of 5 is blue, 5 of 5 green.
    return QColor::fromRgb(m_count == m_total ? kProgressGreen : kProgressBlue);
}

void VerificationProgressCard::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    // Without localizations the labels keep the text they have.
    if (!l10n)
        return;
    m_title->setText(l10n->verificationProgress());
    m_steps->setText(l10n->stepsCompleted(m_count, m_total));
}
