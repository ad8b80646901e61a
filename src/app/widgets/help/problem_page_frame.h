#pragma once

#include "widgets/kit/brand_background.h"

class AppBar;
class ProblemCallCard;
class ProblemTovikIntro;
class QLabel;
class QToolButton;
class QVBoxLayout;

// What the problem pages share around their own content: the brand background under a clear
// app bar with the back arrow, and a scrolling column that opens with the association's header
// and Tovik's greeting (with the page's pictogram) and closes with the other way to reach us,
// the call card, which dials `phone`.
class ProblemPageFrame : public BrandBackground
{
    Q_OBJECT
public:
    ProblemPageFrame(const QString &introIcon, int spacing, QString phone,
                     QWidget *parent = nullptr);

    struct Texts
    {
        QString title;
        QString backTip;
        QString greeting;
        QString ask;
        QString alternative;
        QString callLabel;
    };
    void setTexts(const Texts &texts);

    // The page's own part, between the greeting and the alternative, with the column's spacing.
    QVBoxLayout *content() const { return m_content; }
    ProblemTovikIntro *intro() const { return m_intro; }
    ProblemCallCard *callCard() const { return m_call; }

private:
    QString m_phone;
    AppBar *m_bar = nullptr;
    QToolButton *m_back = nullptr;
    ProblemTovikIntro *m_intro = nullptr;
    QVBoxLayout *m_content = nullptr;
    QLabel *m_alternative = nullptr;
    ProblemCallCard *m_call = nullptr;
};
