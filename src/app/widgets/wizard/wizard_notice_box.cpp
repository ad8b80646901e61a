#include "widgets/wizard/wizard_notice_box.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *noticeBoxLabel(const QFont &font)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QColor noticeBoxAccent(WizardNoticeBox::Tone tone)
{
    switch (tone) {
    case WizardNoticeBox::Tone::Green:
        return QColor(0x69, 0xF0, 0xAE);
    case WizardNoticeBox::Tone::Amber:
        return QColor(0xFF, 0xC1, 0x07);
    case WizardNoticeBox::Tone::Blue:
        break;
    }
    return QColor(0x81, 0xD4, 0xFA);
}

} // namespace

WizardNoticeBox::WizardNoticeBox(QWidget *parent)
    : RoundedPanel(parent)
{
    setRadius(14.0);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    m_icon = new QLabel();
    m_icon->setFixedSize(24, 24);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    m_title = noticeBoxLabel(Theme::font(15.0 / 14.0, QFont::Bold));
    m_title->hide();
    column->addWidget(m_title);
    m_body = noticeBoxLabel(Theme::font(13.0 / 14.0));
    column->addWidget(m_body);
    row->addLayout(column, 1);
    refresh();
}

void WizardNoticeBox::setTone(Tone tone)
{
    m_tone = tone;
    refresh();
}

void WizardNoticeBox::setIconName(const QString &name)
{
    m_iconName = name;
    refresh();
}

void WizardNoticeBox::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

QString WizardNoticeBox::title() const
{
    return m_title->text();
}

void WizardNoticeBox::setBody(const QString &body)
{
    m_body->setText(body);
}

QString WizardNoticeBox::body() const
{
    return m_body->text();
}

void WizardNoticeBox::refresh()
{
    const QColor accent = noticeBoxAccent(m_tone);
    // The tone shows in the border and the icon; the box darkens the gradient under its white
    // text.
    setFill(QColor::fromRgba(Theme::onBrandPanel));
    QColor border = accent;
    border.setAlpha(150);
    setBorder(border, 1.0);
    m_icon->setPixmap(MaterialIcons::pixmap(m_iconName, accent, 24, devicePixelRatioF()));
}
