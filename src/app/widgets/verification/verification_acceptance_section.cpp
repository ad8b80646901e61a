#include "widgets/verification/verification_acceptance_section.h"

#include "l10n/app_localizations.h"
#include "utils/iso_date_time.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/kit/theme.h"
#include "widgets/verification/verification_notice_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QRgb kAcceptGreen = 0xFF4CAF50;
constexpr QRgb kAcceptGrey = 0xFF616161;
const char *const kDocumentIcons[] = {"lock", "description", "gavel"};
const char16_t *const kDocumentNumbers[] = {u"⑧", u"⑨", u"⑩"};

void acceptanceTextColor(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    widget->setPalette(palette);
}

} // namespace

VerificationAcceptanceSection::VerificationAcceptanceSection(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_summary = new VerificationNoticeBox(QStringLiteral("verified_user"), kAcceptGreen, this);
    column->addWidget(m_summary);
    for (int i = 0; i < 3; ++i) {
        auto *card = new RoundedPanel(this);
        card->setRadius(12);
        card->setFill(Qt::white);
        card->setBorder(QColor::fromRgb(0xFFE0E0E0));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(10);
        DocumentCard &parts = m_cards[size_t(i)];
        parts.mark = new QLabel(card);
        parts.mark->setFixedSize(24, 24);
        row->addWidget(parts.mark);
        parts.icon = new QLabel(card);
        parts.icon->setFixedSize(24, 24);
        parts.icon->setPixmap(MaterialIcons::pixmap(QString::fromLatin1(kDocumentIcons[i]),
                                                    QColor::fromRgb(0xFF4A90D9), 24));
        row->addWidget(parts.icon);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        parts.title = PlainText::label(QString(), card);
        parts.title->setFont(Theme::font(1.0, QFont::Medium));
        texts->addWidget(parts.title);
        parts.line = PlainText::label(QString(), card);
        parts.line->setFont(Theme::font(12.0 / 14.0));
        texts->addWidget(parts.line);
        row->addLayout(texts, 1);
        parts.pill = new Pill(QString(), card);
        row->addWidget(parts.pill);
        column->addWidget(card);
    }
    setAcceptances(DocumentAcceptances{});
}

QString VerificationAcceptanceSection::formatStamp(const QString &stamp)
{
    const std::optional<IsoDateTime> read = IsoDateTime::read(stamp);
    if (!read)
        return stamp;
    const QDate date = read->date();
    const QTime time = read->time();
    return QStringLiteral("%1.%2.%3, %4:%5")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

void VerificationAcceptanceSection::setAcceptances(const DocumentAcceptances &acceptances)
{
    m_acceptances = acceptances;
    setVisible(acceptances.keyCount > 0);
    for (int i = 0; i < 3; ++i) {
        const DocumentCard &parts = m_cards[size_t(i)];
        const bool accepted = isAccepted(i);
        const QRgb color = accepted ? kAcceptGreen : kAcceptGrey;
        parts.mark->setPixmap(MaterialIcons::pixmap(
            accepted ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
            QColor::fromRgb(color), 24, devicePixelRatioF()));
        // Texts in a deeper shade of the mark's colour, readable on white and on the tint.
        acceptanceTextColor(parts.line, QColor::fromRgb(color).darker(150).rgb());
        QColor tint = QColor::fromRgb(color);
        tint.setAlphaF(0.15f);
        parts.pill->setColors(tint, QColor::fromRgb(color).darker(150));
    }
    retranslate();
}

bool VerificationAcceptanceSection::isAccepted(int index) const
{
    switch (index) {
    case 0:
        return DocumentAcceptances::isAccepted(m_acceptances.datenschutz);
    case 1:
        return DocumentAcceptances::isAccepted(m_acceptances.satzung);
    case 2:
        return DocumentAcceptances::isAccepted(m_acceptances.widerrufsbelehrung);
    default:
        return false;
    }
}

QString VerificationAcceptanceSection::summaryText() const
{
    return m_summary->text();
}

QString VerificationAcceptanceSection::lineText(int index) const
{
    return m_cards[size_t(index)].line->text();
}

QString VerificationAcceptanceSection::pillText(int index) const
{
    return m_cards[size_t(index)].pill->text();
}

void VerificationAcceptanceSection::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    m_summary->setText(l10n->acceptedAtRegCount(m_acceptances.presentCount()));
    const QString names[] = {l10n->docDatenschutz(), l10n->docSatzung(), l10n->docWiderruf()};
    const std::optional<QString> stamps[] = {m_acceptances.datenschutz, m_acceptances.satzung,
                                             m_acceptances.widerrufsbelehrung};
    for (int i = 0; i < 3; ++i) {
        const DocumentCard &parts = m_cards[size_t(i)];
        parts.title->setText(QString::fromUtf16(kDocumentNumbers[i]) + QLatin1Char(' ') + names[i]);
        const bool accepted = isAccepted(i);
        parts.line->setText(accepted ? l10n->acceptedOn(formatStamp(*stamps[i]))
                                     : l10n->notAccepted());
        parts.pill->setText(accepted ? l10n->statusAccepted() : l10n->verifyStatus_offen());
    }
}
