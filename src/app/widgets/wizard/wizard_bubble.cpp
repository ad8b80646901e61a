#include "widgets/wizard/wizard_bubble.h"

#include "widgets/assistant/tovik_mascot.h"
#include "widgets/assistant/tovik_speech_bubble.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *wizardBubbleLabel(const QFont &font, QRgb color)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(color));
    label->setPalette(palette);
    return label;
}

} // namespace

WizardBubble::WizardBubble(bool withAvatar, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (withAvatar)
        row->addWidget(new TovikMascot(0.5), 0, Qt::AlignTop);
    auto *bubble = new TovikSpeechBubble();
    if (!withAvatar)
        bubble->setRadius(16.0);
    auto *column = new QVBoxLayout(bubble);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(4);
    m_title = wizardBubbleLabel(Theme::font(16.0 / 14.0, QFont::Bold), textColor);
    m_title->hide();
    column->addWidget(m_title);
    m_text = wizardBubbleLabel(Theme::font(15.0 / 14.0), textColor);
    column->addWidget(m_text);
    QFont signatureFont = Theme::font(11.0 / 14.0);
    signatureFont.setItalic(true);
    QLabel *signature = wizardBubbleLabel(signatureFont, signatureColor);
    signature->setText(QStringLiteral("— Tovik"));
    column->addWidget(signature);
    row->addWidget(bubble, 1);
}

void WizardBubble::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void WizardBubble::setText(const QString &text)
{
    m_text->setText(text);
}

QString WizardBubble::text() const
{
    return m_text->text();
}
