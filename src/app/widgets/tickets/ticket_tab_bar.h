#pragma once

#include <QTabBar>

// The tab bar of a ticket's details page: tabs share the width, each with its icon and text
// centred together; the selected one and its indicator in dark blue, the others grey.
class TicketTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit TicketTabBar(QWidget *parent = nullptr);

    // Material icon names, one per tab, coloured by selection.
    void setTabIconName(int index, const QString &name);

    static const QColor &selectedColor();

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_iconNames;
};
