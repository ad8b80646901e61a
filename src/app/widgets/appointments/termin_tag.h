#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A small rounded tag of the appointments page: a leading Material icon or a dot, and a plain
// text cut with "…" when the room runs out. The category chip, the response chip and the badge
// of an appointment for another member are tags in their own colours.
class TerminTag : public QWidget
{
    Q_OBJECT
public:
    explicit TerminTag(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // A Material icon name; empty draws a dot instead.
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    // An invalid border colour draws none.
    void setColors(const QColor &foreground, const QColor &background,
                   const QColor &border = QColor());
    QColor foreground() const { return m_foreground; }
    QColor background() const { return m_background; }
    QColor border() const { return m_border; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QString m_iconName;
    QColor m_foreground;
    QColor m_background;
    QColor m_border;
};
