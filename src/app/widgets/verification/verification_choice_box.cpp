#include "widgets/verification/verification_choice_box.h"

#include "widgets/kit/accessible_control.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr QRgb kChoiceBlue = 0xFF2196F3;
constexpr QRgb kChoiceLightBlue = 0xFFE3F2FD;
constexpr QRgb kChoiceGrey = 0xFFBDBDBD;
constexpr QRgb kChoiceMarkGrey = 0xFF757575;
} // namespace

VerificationChoiceBox::VerificationChoiceBox(QString code, const QString &icon, QWidget *parent)
    : RoundedPanel(parent)
    , m_code(std::move(code))
    , m_iconName(icon)
{
    setRadius(8);
    setClickable(true);
    AccessibleControl::mark(this, AccessibleControl::Kind::RadioButton);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    m_mark = new QLabel(this);
    m_mark->setFixedSize(24, 24);
    row->addWidget(m_mark, 0, Qt::AlignTop);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(24, 24);
    m_icon->setVisible(!icon.isEmpty());
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    m_title = PlainText::label(QString(), this);
    m_title->setFont(Theme::font(1.0, QFont::Medium));
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_description = PlainText::label(QString(), this);
    m_description->setFont(Theme::font(12.0 / 14.0));
    m_description->setWordWrap(true);
    m_description->hide();
    column->addWidget(m_description);
    row->addLayout(column, 1);
    connect(this, &RoundedPanel::clicked, this, [this] {
        if (m_editable)
            Q_EMIT chosen(m_code);
    });
    applyLook();
}

void VerificationChoiceBox::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    AccessibleControl::setChosen(this, selected);
    applyLook();
}

void VerificationChoiceBox::setEditable(bool editable)
{
    m_editable = editable;
    setClickable(editable);
}

void VerificationChoiceBox::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void VerificationChoiceBox::setDescription(const QString &description)
{
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

QString VerificationChoiceBox::title() const
{
    return m_title->text();
}

void VerificationChoiceBox::applyLook()
{
    setFill(QColor::fromRgb(m_selected ? kChoiceLightBlue : 0xFFFFFFFF));
    setBorder(QColor::fromRgb(m_selected ? kChoiceBlue : kChoiceGrey), m_selected ? 2.0 : 1.0);
    const QRgb markColor = m_selected ? kChoiceBlue : kChoiceMarkGrey;
    m_mark->setPixmap(MaterialIcons::pixmap(m_selected ? QStringLiteral("radio_button_checked")
                                                       : QStringLiteral("radio_button_unchecked"),
                                            QColor::fromRgb(markColor), 24, devicePixelRatioF()));
    if (!m_iconName.isEmpty())
        m_icon->setPixmap(
            MaterialIcons::pixmap(m_iconName, QColor::fromRgb(markColor), 24, devicePixelRatioF()));
}
