#pragma once

#include <QWidget>

// The welcome page: the starting point for visitors, applicants and members.
class WelcomeScreen : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeScreen(QWidget *parent = nullptr);
};
