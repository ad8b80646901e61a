#include "screens/welcome_screen.h"

#include <QLabel>
#include <QVBoxLayout>

WelcomeScreen::WelcomeScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomeScreen"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("KALVORO e.V"));
    title->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
}
