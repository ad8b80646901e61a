#include "widgets/kalvoro_header.h"

#include "widgets/theme.h"

#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QFont kalvoroHeaderFont(qreal pixels, QFont::Weight weight, qreal spacing)
{
    QFont font = Theme::font(pixels / 14.0, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}
} // namespace

KalvoroHeader::KalvoroHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("KalvoroHeader"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *name = new QLabel(QStringLiteral("KALVORO e.V"), this);
    name->setAlignment(Qt::AlignCenter);
    name->setFont(kalvoroHeaderFont(22, QFont::Bold, 1.5));
    name->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(name);
    column->addSpacing(6);

    // One rich-text line that wraps between its items and stays centred.
    m_slogan = new QLabel(this);
    m_slogan->setTextFormat(Qt::RichText);
    m_slogan->setWordWrap(true);
    m_slogan->setAlignment(Qt::AlignCenter);
    m_slogan->setFont(kalvoroHeaderFont(9.5, QFont::DemiBold, 1));
    m_slogan->setAccessibleName(QStringLiteral("INTEGRATION • CHANCEN • DIVERSITY"));
    column->addWidget(m_slogan);
    column->addSpacing(2);

    auto *support = new QLabel(QStringLiteral("Zevro° SUPPORT"), this);
    support->setAlignment(Qt::AlignCenter);
    support->setFont(kalvoroHeaderFont(10.5, QFont::DemiBold, 2));
    support->setStyleSheet(QStringLiteral("color: #4FC3F7;"));
    column->addWidget(support);
    updateSlogan();
}

void KalvoroHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        updateSlogan();
}

void KalvoroHeader::updateSlogan()
{
    const QString dot = QStringLiteral(
        "<span style=\"color: rgba(255,255,255,0.5); font-weight: 400;\">•</span>");
    QStringList items = {
        QStringLiteral("<span style=\"color: #4FC3F7;\">INTEGRATION</span>"), dot,
        QStringLiteral("<span style=\"color: #FFB74D;\">CHANCEN</span>"),     dot,
        QStringLiteral("<span style=\"color: #81C784;\">DIVERSITY</span>"),
    };
    // Latin words keep their left-to-right order inside a right-to-left line; the items
    // follow the reading direction, so the first stands at the right.
    if (layoutDirection() == Qt::RightToLeft)
        std::reverse(items.begin(), items.end());
    m_slogan->setText(items.join(QStringLiteral(" ")));
}
