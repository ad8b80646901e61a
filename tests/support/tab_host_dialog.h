#pragma once

#include "widgets/kit/app_dialog.h"

#include <QString>

class QWidget;

// A stand-in for the profile dialog: one record tab under a title bar with a close button,
// shown full-screen on a navigator as the real dialog is, so tests and the gallery can host a
// tab (and what it opens above it) before the profile dialog exists.
class TabHostDialog : public AppDialog
{
public:
    TabHostDialog(const QString &title, QWidget *tab, QWidget *parent = nullptr);

    QWidget *tab() const { return m_tab; }

private:
    QWidget *m_tab;
};
