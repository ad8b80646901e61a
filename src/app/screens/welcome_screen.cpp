#include "screens/welcome_screen.h"

#include "widgets/seasonal_background.h"

#include <QLabel>
#include <QVBoxLayout>

WelcomeScreen::WelcomeScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomeScreen"));
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    auto *title = new QLabel(QStringLiteral("KALVORO e.V"));
    title->setAlignment(Qt::AlignCenter);
    column->addStretch();
    column->addWidget(title);
    column->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SeasonalBackground(content, false));
}
