#pragma once

#include "widgets/kit/retranslatable.h"

#include <QWidget>

class Navigator;

// Base of every whole page shown by the Navigator.
class Page : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);

    void retranslate() override {}
    // Asked when the user goes back (the app bar's back arrow, Escape); false keeps the page.
    // Navigator::pop() itself always pops.
    virtual bool mayPop() { return true; }

    Navigator *navigator() const;
};
