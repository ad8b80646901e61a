#pragma once

#include <QAbstractButton>
#include <QColor>

// One status filter above the ticket list: an icon, a label and, above zero, a count bubble.
// Selected it is filled with its colour and shows its content in white; unselected it is
// lightly tinted, with a faint border and its content in its colour. No check mark.
class TicketFilterChip : public QAbstractButton
{
    Q_OBJECT
public:
    TicketFilterChip(QString code, const QString &label, QString iconName, QColor color,
                     QWidget *parent = nullptr);

    QString code() const { return m_code; }
    QColor color() const { return m_color; }
    void setCount(int count);
    int count() const { return m_count; }
    // Whether the count bubble is drawn.
    bool showsCount() const { return m_count > 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void updateAccessibleName();
    QString countText() const;

    QString m_code;
    QString m_iconName;
    QColor m_color;
    int m_count = 0;
};
