#include "widgets/wizard/wizard_chat_card.h"

#include "l10n/app_localizations.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

WizardChatCard::WizardChatCard(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("WizardChatCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(12);
    m_icon = new QLabel();
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setFixedSize(28, 28);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    m_title = PlainText::cardLabel(Theme::font(15.0 / 14.0, QFont::Bold), Qt::white);
    m_subtitle = PlainText::cardLabel(Theme::font(12.0 / 14.0), Qt::white);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_chevron = new QLabel();
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chevron->setFixedSize(24, 24);
    row->addWidget(m_chevron, 0, Qt::AlignVCenter);
    refreshIcons();
    retranslate();
}

void WizardChatCard::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_title->setText(texts->wizardChatHelp());
    m_subtitle->setText(texts->wizardChatHelpSubtitle());
    setText(texts->wizardChatHelp());
    setAccessibleName(texts->wizardChatHelp());
    setAccessibleDescription(texts->wizardChatHelpSubtitle());
}

void WizardChatCard::refreshIcons()
{
    const qreal ratio = devicePixelRatioF();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_icon->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("chat_bubble_outline"), Qt::white, 28, ratio));
    m_chevron->setPixmap(MaterialIcons::pixmap(QStringLiteral("chevron_right"),
                                               QColor(255, 255, 255, 200), 24, ratio, rtl));
}

QSize WizardChatCard::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(280, 64);
}

int WizardChatCard::heightForWidth(int width) const
{
    return layout() ? layout()->heightForWidth(width) : -1;
}

bool WizardChatCard::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        refreshIcons();
    return QAbstractButton::event(event);
}

void WizardChatCard::paintEvent(QPaintEvent *)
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
