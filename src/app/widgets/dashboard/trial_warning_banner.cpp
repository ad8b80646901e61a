/*
 * Paints a horizontal gradient strip holding an icon, a title over a description, and a pill with
 * the days left. The icon, the title and both gradient colours follow from isUrgent(), which reads
 * m_days, so no separate urgency flag has to be kept in step. A new count goes through
 * applyState(), which sets the icon, has retranslate() refill the texts and schedules a repaint.
 * Width band changes take their own path into applyBand(), which alters only spacing and fonts.
 */
#include "widgets/dashboard/trial_warning_banner.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"
#include "widgets/kit/width_band_watcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr QRgb kBannerRed700 = 0xFFD32F2F;
constexpr QRgb kBannerOrange700 = 0xFFF57C00;
constexpr QRgb kBannerOrange600 = 0xFFFB8C00;
constexpr QRgb kBannerAmber600 = 0xFFFFB300;
constexpr int kBannerIconSize = 24;

void bannerTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

TrialWarningBanner::TrialWarningBanner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TrialWarningBanner"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(kBannerIconSize, kBannerIconSize);
    m_icon->setScaledContents(true);
    m_row->addWidget(m_icon, 0, Qt::AlignVCenter);

    // Created without a parent; addLayout() below hands it to m_row, while its labels belong to
    // the banner.
    m_column = new QVBoxLayout();
    m_title = PlainText::label(QString(), this);
    m_title->setWordWrap(true);
    bannerTextColor(m_title, Qt::white);
    m_column->addWidget(m_title);
    m_description = new ElidedLabel(QString(), this);
    m_description->setMaxLines(2);
    QColor faint(Qt::white);
    faint.setAlphaF(0.9f);
    bannerTextColor(m_description, faint);
    m_column->addWidget(m_description);
    m_row->addLayout(m_column, 1);

    m_pill = new Pill(QString(), this);
    QColor pillGround(Qt::white);
    pillGround.setAlphaF(0.2f);
    m_pill->setColors(pillGround, Qt::white);
    m_row->addWidget(m_pill, 0, Qt::AlignVCenter);

    auto *watcher = new WidthBandWatcher(this);
    connect(watcher, &WidthBandWatcher::bandChanged, this, &TrialWarningBanner::applyBand);
    // The connection catches only later changes, so the starting band is applied by hand;
    // otherwise margins and fonts would keep their defaults until the first change.
    applyBand(watcher->band());
    applyState();
}

// An unchanged count returns early: passing 30 right after construction does nothing, as the
// constructor has already shown it.
void TrialWarningBanner::setDaysRemaining(int days)
{
    if (days == m_days)
        return;
    m_days = days;
    applyState();
}

QString TrialWarningBanner::titleText() const
{
    return m_title->text();
}

QString TrialWarningBanner::descriptionText() const
{
    return m_description->text();
}

QString TrialWarningBanner::pillText() const
{
    return m_pill->text();
}

// Eight days still give the information icon, seven the warning, in step with the colours below.
QString TrialWarningBanner::iconName() const
{
    return isUrgent() ? QStringLiteral("warning") : QStringLiteral("info_outline");
}

QColor TrialWarningBanner::startColor() const
{
    return QColor::fromRgb(isUrgent() ? kBannerRed700 : kBannerOrange600);
}

QColor TrialWarningBanner::endColor() const
{
    return QColor::fromRgb(isUrgent() ? kBannerOrange700 : kBannerAmber600);
}

qreal TrialWarningBanner::spacingFactor(WidthBand band)
{
    return WidthBands::pick(band, 0.6, 0.8, 1.0);
}

qreal TrialWarningBanner::fontFactor(WidthBand band)
{
    return WidthBands::pick(band, 0.85, 0.95, 1.0);
}

// With no catalogue the texts stay as they are. The urgent title and the pill carry the count, so
// this must run when m_days changes too, not just on a language change.
void TrialWarningBanner::retranslate()
{
    const AppLocalizations *l10n = AppLocalizations::of(this);
    if (!l10n)
        return;
    PlainText::set(m_title,
                   isUrgent() ? l10n->trialWarningUrgentTitle(m_days) : l10n->trialWarningTitle());
    m_description->setText(l10n->trialWarningDescription());
    m_pill->setText(l10n->trialDaysRemaining(m_days));
}

void TrialWarningBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Spans the current width, so the end colour meets the right edge at every size.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), 0));
    gradient.setColorAt(0.0, startColor());
    gradient.setColorAt(1.0, endColor());
    painter.fillRect(rect(), gradient);
}

void TrialWarningBanner::applyBand(WidthBand band)
{
    m_band = band;
    const qreal s = spacingFactor(band);
    const qreal f = fontFactor(band);
    // Rounds to whole pixels: at factor 0.6 the bases 16, 12 and 4 become 10 (from 9.6), 7 (7.2)
    // and 2 (2.4).
    const auto space = [s](qreal base) { return int(std::lround(base * s)); };
    m_row->setContentsMargins(space(16), space(12), space(16), space(12));
    m_row->setSpacing(space(12));
    m_column->setSpacing(space(4));
    m_title->setFont(Theme::font(14.0 * f / 14.0, QFont::Bold));
    m_description->setFont(Theme::font(12.0 * f / 14.0));
    m_pill->setFont(Theme::font(12.0 * f / 14.0, QFont::Bold));
    updateGeometry();
}

void TrialWarningBanner::applyState()
{
    m_icon->setPixmap(MaterialIcons::pixmap(iconName(), Qt::white, kBannerIconSize, 2.0));
    retranslate();
    // The gradient colours are worked out in paintEvent(), so a switch of urgency needs a repaint
    // to show.
    update();
}
