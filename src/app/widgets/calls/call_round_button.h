#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

// A call control: a filled circle with a pictogram and a small label under it. The label is
// also the accessible name.
class CallRoundButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CallRoundButton(int diameter, QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setColors(const QColor &circle, const QColor &icon);
    QColor circleColor() const { return m_circle; }
    void setLabelColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    QString m_iconName;
    QString m_label;
    QColor m_circle;
    QColor m_icon;
    QColor m_labelColor = Qt::white;
};
