#pragma once

#include "widgets/kit/ripple_button.h"

class QLabel;

// A big action of the assistant's emergency sheet: an icon, a bold title above a second line
// (the phone number) and a chevron; the whole row reacts to a tap.
class TovikSheetAction : public RippleButton
{
    Q_OBJECT
public:
    TovikSheetAction(const QString &iconName, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &detail);
    QString title() const;
    QString detail() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void renderIcons();

    QString m_iconName;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
    QLabel *m_chevron = nullptr;
};
