#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class ElidedLabel;
class QHBoxLayout;
class QPainter;
class QToolButton;

// The flat bar at the top of a page or dialog: the title centred over the whole width, an
// optional back arrow at the start, icon actions at the end. Accent blue with white content
// unless given other colours. The title is plain text, cut with "…" when too long.
class AppBar : public QWidget
{
    Q_OBJECT
public:
    explicit AppBar(const QString &title = QString(), QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // The title's font (22 px by default).
    void setTitleFont(const QFont &font);

    // Shows the back arrow; a click asks the page's navigator to go back (Navigator::maybePop)
    // and emits backRequested. Returns the button so retranslate() can update its tooltip.
    QToolButton *showBackButton(const QString &tooltip);
    // Adds an icon action at the end (in the order added).
    QToolButton *addAction(const QString &iconName, const QString &tooltip);
    // Any widget at the start (instead of the back arrow) or at the end.
    void addLeading(QWidget *widget);
    void addTrailing(QWidget *widget);

    void setColors(const QColor &background, const QColor &foreground);
    // Paints a decoration over the bar's background and beneath its buttons and title (for
    // example the Easter decoration in April); an empty function removes it.
    using Decoration = std::function<void(QPainter &, const QSizeF &)>;
    void setBackgroundDecoration(Decoration decoration);
    bool hasBackgroundDecoration() const { return static_cast<bool>(m_decoration); }
    QColor foreground() const { return m_foreground; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void arrange();
    void refreshIcons();

    QWidget *m_leading = nullptr;
    QWidget *m_trailing = nullptr;
    QHBoxLayout *m_leadingLayout = nullptr;
    QHBoxLayout *m_trailingLayout = nullptr;
    ElidedLabel *m_title = nullptr;
    QToolButton *m_back = nullptr;
    QList<QPair<QToolButton *, QString>> m_iconButtons;
    QColor m_background;
    QColor m_foreground;
    Decoration m_decoration;
};
