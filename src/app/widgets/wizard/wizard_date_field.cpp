#include "widgets/wizard/wizard_date_field.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr QRgb dateFieldInk = 0xFF0D47A1;
constexpr QRgb dateFieldHint = 0xFF757575;

QLabel *dateFieldLabel(const QFont &font, QRgb color)
{
    auto *label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setForegroundRole(QPalette::WindowText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(color));
    label->setPalette(palette);
    return label;
}

} // namespace

WizardDateField::WizardDateField(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_box = new QWidget();
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_box->setMinimumHeight(56);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    m_lead = new QLabel();
    m_lead->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lead->setPixmap(MaterialIcons::pixmap(QStringLiteral("cake"), QColor::fromRgba(dateFieldInk),
                                            22, devicePixelRatioF()));
    row->addWidget(m_lead);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    m_small = dateFieldLabel(Theme::font(11.5 / 14.0), dateFieldHint);
    texts->addWidget(m_small);
    m_value = dateFieldLabel(Theme::font(15.0 / 14.0), dateFieldInk);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
    m_trail = new QLabel();
    m_trail->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_trail->setPixmap(MaterialIcons::pixmap(
        QStringLiteral("calendar_today"), QColor::fromRgba(dateFieldInk), 22, devicePixelRatioF()));
    row->addWidget(m_trail);
    column->addWidget(m_box);
    m_helper = dateFieldLabel(Theme::font(12.0 / 14.0), 0xFFFFFFFF);
    m_helper->setWordWrap(true);
    m_helper->setContentsMargins(4, 0, 4, 0);
    column->addWidget(m_helper);
    refresh();
}

void WizardDateField::setLabel(const QString &label)
{
    m_label = label;
    refresh();
}

void WizardDateField::setHelper(const QString &helper)
{
    m_helper->setText(helper);
    m_helper->setVisible(!helper.isEmpty());
}

void WizardDateField::setDate(QDate date, const QString &shown)
{
    m_date = date;
    m_shown = date.isValid() ? shown : QString();
    refresh();
}

QString WizardDateField::shownText() const
{
    return m_shown;
}

QSize WizardDateField::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void WizardDateField::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(m_box->geometry()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.fillPath(path, Qt::white);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0x90, 0xCA, 0xF9), 2));
        painter.drawPath(path);
    }
}

void WizardDateField::refresh()
{
    // Without a date the label stands where the date would.
    const bool hasDate = m_date.isValid();
    m_small->setText(m_label);
    m_small->setVisible(hasDate);
    m_value->setText(hasDate ? m_shown : m_label);
    QPalette palette = m_value->palette();
    palette.setColor(QPalette::WindowText,
                     QColor::fromRgba(hasDate ? dateFieldInk : dateFieldHint));
    m_value->setPalette(palette);
    setText(hasDate ? m_shown : QString());
    setAccessibleName(hasDate ? m_label + QStringLiteral(": ") + m_shown : m_label);
    update();
}
