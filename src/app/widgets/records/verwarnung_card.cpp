#include "widgets/records/verwarnung_card.h"

#include "l10n/app_localizations.h"
#include "utils/iso_date_time.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QRgb kCardGrey = 0xFF757575;
constexpr QRgb kCardLightGrey = 0xFF757575;

QColor cardAlpha(QRgb rgb, qreal alpha)
{
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(float(alpha));
    return color;
}

void cardTextColor(QWidget *widget, QRgb color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    widget->setPalette(palette);
}

} // namespace

VerwarnungCard::Grade VerwarnungCard::gradeOf(const QString &typ)
{
    if (typ == QLatin1String("ermahnung"))
        return {0xFFFFC107, 0xFFFF8F00, 0xFFFF6F00, "info_outline"}; // amber
    if (typ == QLatin1String("abmahnung"))
        return {0xFFFF9800, 0xFFEF6C00, 0xFFE65100, "warning_amber"}; // orange
    if (typ == QLatin1String("letzte_abmahnung"))
        return {0xFFF44336, 0xFFC62828, 0xFFB71C1C, "gavel"};    // red
    return {0xFF9E9E9E, 0xFF424242, 0xFF212121, "help_outline"}; // grey
}

QString VerwarnungCard::gradeLabel(const AppLocalizations *l10n, const QString &typ)
{
    if (l10n) {
        if (typ == QLatin1String("ermahnung"))
            return l10n->warningType_ermahnung();
        if (typ == QLatin1String("abmahnung"))
            return l10n->warningType_abmahnung();
        if (typ == QLatin1String("letzte_abmahnung"))
            return l10n->warningType_letzte();
    }
    return typ;
}

QString VerwarnungCard::dateText(const QString &datum)
{
    return IsoDateTime::formatText(datum, u"dd.MM.yyyy", IsoDateTime::Shown::Utc);
}

VerwarnungCard::VerwarnungCard(Verwarnung warning, QWidget *parent)
    : RoundedPanel(parent)
    , m_warning(std::move(warning))
{
    const Grade grade = gradeOf(m_warning.typ);
    setFill(palette().color(QPalette::Base));
    setBorder(cardAlpha(grade.color, 0.5), 1.5);
    setRadius(12);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);

    auto *square = new RoundedPanel(this);
    square->setFill(cardAlpha(grade.color, 0.15));
    square->setRadius(10);
    square->setFixedSize(44, 44);
    auto *squareLayout = new QVBoxLayout(square);
    squareLayout->setContentsMargins(10, 10, 10, 10);
    auto *icon = new QLabel(square);
    icon->setPixmap(MaterialIcons::pixmap(QString::fromLatin1(grade.icon),
                                          QColor::fromRgb(grade.shade800), 24, 2.0));
    icon->setScaledContents(true);
    icon->setFixedSize(24, 24);
    squareLayout->addWidget(icon);
    row->addWidget(square, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    auto *top = new QHBoxLayout();
    top->setSpacing(8);
    m_badge = new Pill(QString(), this);
    m_badge->setFont(Theme::font(11.0 / 14.0, QFont::Bold));
    m_badge->setColors(cardAlpha(grade.color, 0.15), QColor::fromRgb(grade.shade900));
    top->addWidget(m_badge);
    auto *date = PlainText::label(dateText(m_warning.datum), this);
    date->setFont(Theme::font(12.0 / 14.0));
    cardTextColor(date, kCardGrey);
    top->addWidget(date);
    top->addStretch();
    column->addLayout(top);

    auto *reason = PlainText::label(m_warning.grund, this);
    reason->setFont(Theme::font(15.0 / 14.0, QFont::Bold));
    reason->setWordWrap(true);
    column->addWidget(reason);
    if (!m_warning.beschreibung.isEmpty()) {
        auto *description = PlainText::label(m_warning.beschreibung, this);
        description->setWordWrap(true);
        cardTextColor(description, kCardGrey);
        column->addWidget(description);
    }
    if (!m_warning.createdByName.isEmpty()) {
        m_createdBy = PlainText::label(QString(), this);
        m_createdBy->setFont(Theme::font(12.0 / 14.0));
        m_createdBy->setWordWrap(true);
        cardTextColor(m_createdBy, kCardLightGrey);
        column->addWidget(m_createdBy);
    }
    row->addLayout(column, 1);
    retranslate();
}

void VerwarnungCard::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    m_badge->setText(gradeLabel(l10n, m_warning.typ));
    // An empty badge keeps its place, as a grey mark of an unknown grade.
    m_badge->setVisible(true);
    if (m_createdBy && l10n)
        PlainText::set(m_createdBy, l10n->createdBy(m_warning.createdByName));
}
