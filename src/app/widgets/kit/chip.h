#pragma once

#include <QAbstractButton>
#include <QColor>

// A compact button with a rounded-rectangle outline: filter and choice chips (checkable) and
// count chips (custom colours). The text is plain; the icon is a Material icon name.
class Chip : public QAbstractButton
{
    Q_OBJECT
public:
    explicit Chip(const QString &text = QString(), QWidget *parent = nullptr);

    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    // Replaces the theme's colours (for example one colour per warning type).
    void setColors(const QColor &background, const QColor &foreground);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_iconName;
    QColor m_background;
    QColor m_foreground;
    bool m_hovered = false;
};
