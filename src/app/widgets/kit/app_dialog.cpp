#include "widgets/kit/app_dialog.h"

#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

AppDialog::AppDialog(QWidget *parent)
    : QDialog(parent)
{
    // Never a window of its own: the dialog stays inside the main window, which the host keeps
    // out of screen captures.
    setWindowFlags(Qt::Widget);
    setContentsMargins(24, 24, 24, 24);
}

Navigator *AppDialog::navigator() const
{
    return Navigator::of(this);
}

QLabel *AppDialog::addTitle(QBoxLayout *column, const QString &iconName, const QColor &iconColor)
{
    auto *title = new QLabel(this);
    title->setFont(Theme::font(20.0 / 14.0, QFont::Medium));
    title->setWordWrap(true);
    if (iconName.isEmpty()) {
        column->addWidget(title);
        return title;
    }
    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setFixedSize(24, 24);
    icon->setScaledContents(true);
    icon->setPixmap(MaterialIcons::pixmap(iconName, iconColor, 24, 2.0));
    row->addWidget(icon);
    row->addWidget(title, 1);
    column->addLayout(row);
    return title;
}

AppDialog::ButtonRow AppDialog::addButtonRow(QBoxLayout *column, Theme::ButtonRole actionRole)
{
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    ButtonRow buttons{new QPushButton(this), new QPushButton(this)};
    Theme::styleButton(buttons.cancel, Theme::ButtonRole::Text);
    connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(buttons.cancel);
    Theme::styleButton(buttons.action, actionRole);
    row->addWidget(buttons.action);
    column->addLayout(row);
    return buttons;
}

void AppDialog::setPlacement(DialogPlacement placement, bool edgeToEdge)
{
    m_placement = placement;
    m_edgeToEdge = edgeToEdge;
    update();
}

void AppDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = cornerRadius();
    QPainterPath path;
    const QRectF r = rect();
    if (m_placement == DialogPlacement::BottomSheet) {
        // Rounded only along the top edge; the bottom runs into the window's edge.
        path.addRoundedRect(r.adjusted(0, 0, 0, radius), radius, radius);
    } else {
        path.addRoundedRect(r, radius, radius);
    }
    painter.fillPath(path, Theme::scheme().surfaceContainerHigh);
}
