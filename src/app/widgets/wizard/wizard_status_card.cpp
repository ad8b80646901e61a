#include "widgets/wizard/wizard_status_card.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

const QColor kStatusCardLightRed(0xEF, 0x9A, 0x9A);
const QColor kStatusCardRed(0xE5, 0x39, 0x35);
const QColor kStatusCardLightGreen(0xA5, 0xD6, 0xA7);
const QColor kStatusCardAmber(0xFF, 0xC1, 0x07);

} // namespace

WizardStatusCard::WizardStatusCard(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("WizardStatusCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 12, 14);
    column->setSpacing(8);
    auto *row = new QHBoxLayout();
    row->setSpacing(12);
    m_icon = new QLabel();
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setFixedSize(32, 32);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_caption = PlainText::cardLabel(Theme::font(11.0 / 14.0, QFont::Bold), Qt::white);
    m_status = PlainText::cardLabel(Theme::font(15.0 / 14.0, QFont::Bold), Qt::white);
    texts->addWidget(m_caption);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);
    m_pill = new Pill();
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    m_chevron = new QLabel();
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chevron->setFixedSize(24, 24);
    m_chevron->setPixmap(MaterialIcons::pixmap(
        QStringLiteral("chevron_right"), QColor(255, 255, 255, 200), 24, devicePixelRatioF()));
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    column->addLayout(row);
    m_bar = new QProgressBar();
    m_bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar);
    m_steps = PlainText::cardLabel(Theme::font(12.0 / 14.0), Qt::white);
    column->addWidget(m_steps);
    auto *fade = new QGraphicsOpacityEffect(m_icon);
    m_icon->setGraphicsEffect(fade);
    m_pulse = new QPropertyAnimation(fade, "opacity", this);
    m_pulse->setDuration(2400);
    m_pulse->setKeyValueAt(0.0, 1.0);
    m_pulse->setKeyValueAt(0.5, 0.3);
    m_pulse->setKeyValueAt(1.0, 1.0);
    m_pulse->setLoopCount(-1);
    refresh();
}

void WizardStatusCard::setSummary(const WizardReviewSummary &summary)
{
    m_summary = summary;
    refresh();
}

QString WizardStatusCard::statusLine() const
{
    return m_status->text();
}

QString WizardStatusCard::pillText() const
{
    return m_pill->text();
}

QString WizardStatusCard::stepsLine() const
{
    return m_steps->text();
}

int WizardStatusCard::barValue() const
{
    return m_bar->value();
}

bool WizardStatusCard::isPulsing() const
{
    return m_summary.state == WizardReviewSummary::State::inReview;
}

void WizardStatusCard::refresh()
{
    QString iconName;
    QColor iconColor;
    QColor barColor;
    switch (m_summary.state) {
    case WizardReviewSummary::State::correctionNeeded:
        iconName = QStringLiteral("error_outline");
        iconColor = kStatusCardLightRed;
        barColor = kStatusCardRed;
        break;
    case WizardReviewSummary::State::activated:
        iconName = QStringLiteral("check_circle");
        iconColor = kStatusCardLightGreen;
        barColor = kStatusCardLightGreen;
        break;
    case WizardReviewSummary::State::inReview:
        iconName = QStringLiteral("hourglass_empty");
        iconColor = kStatusCardAmber;
        barColor = kStatusCardAmber;
        break;
    }
    m_icon->setPixmap(MaterialIcons::pixmap(iconName, iconColor, 32, devicePixelRatioF()));
    m_bar->setValue(int(m_summary.progress() * 1000));
    m_bar->setStyleSheet(
        QStringLiteral("QProgressBar { background: rgba(255,255,255,60); border: none; "
                       "border-radius: 3px; } QProgressBar::chunk { background: %1; "
                       "border-radius: 3px; }")
            .arg(barColor.name()));
    const bool ticks = m_summary.complete();
    m_pill->setText(QString::number(m_summary.validatedCount) + QStringLiteral("/")
                    + QString::number(WizardReviewSummary::stageCount));
    m_pill->setIconName(ticks ? QStringLiteral("check") : QString());
    if (ticks)
        m_pill->setColors(kStatusCardLightGreen, QColor(0x1B, 0x5E, 0x20));
    else
        m_pill->setColors(kStatusCardAmber, QColor(0x3E, 0x27, 0x00));
    if (isPulsing() && Animations::enabled()) {
        if (m_pulse->state() != QAbstractAnimation::Running)
            m_pulse->start();
    } else {
        m_pulse->stop();
        static_cast<QGraphicsOpacityEffect *>(m_icon->graphicsEffect())->setOpacity(1.0);
    }
    retranslate();
}

void WizardStatusCard::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_caption->setText(texts->wizardFinalStatusTitle());
    switch (m_summary.state) {
    case WizardReviewSummary::State::correctionNeeded:
        m_status->setText(texts->wizardFinalStatusRejectionCount(m_summary.rejectedCount));
        break;
    case WizardReviewSummary::State::activated:
        m_status->setText(texts->wizardFinalTimelineActivated());
        break;
    case WizardReviewSummary::State::inReview:
        m_status->setText(texts->wizardFinalTimelineProcessing());
        break;
    }
    m_steps->setText(texts->wizardFinalStatusStepsValidated(m_summary.validatedCount,
                                                            WizardReviewSummary::stageCount));
    setText(texts->wizardFinalStatusTitle());
    setAccessibleName(texts->wizardFinalStatusTitle() + QStringLiteral(": ") + m_status->text());
    setAccessibleDescription(m_steps->text());
}

QSize WizardStatusCard::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(280, 96);
}

int WizardStatusCard::heightForWidth(int width) const
{
    return layout() ? layout()->heightForWidth(width) : -1;
}

void WizardStatusCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    painter.fillPath(shape,
                     QColor::fromRgba(isDown() ? Theme::onBrandPanelStrong : Theme::onBrandPanel));
    painter.setPen(
        QPen(hasFocus() ? QColor(Qt::white) : QColor(255, 255, 255, 70), hasFocus() ? 2.0 : 1.0));
    painter.drawPath(shape);
}
