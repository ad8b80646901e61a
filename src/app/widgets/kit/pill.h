#pragma once

#include <QColor>
#include <QWidget>

// A small fully rounded label on a coloured ground: statuses ("Aktiv"), progress counts
// ("3/8"), "verified" marks. Not interactive. The text is plain.
class Pill : public QWidget
{
    Q_OBJECT
public:
    explicit Pill(const QString &text = QString(), QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setIconName(const QString &name);
    void setColors(const QColor &background, const QColor &foreground);
    // An outline one pixel wide; transparent (none) by default.
    void setBorder(const QColor &border);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_iconName;
    QColor m_background;
    QColor m_foreground;
    QColor m_border = Qt::transparent;
};
