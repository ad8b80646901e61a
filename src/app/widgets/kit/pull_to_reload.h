#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class AppTimer;
class QAbstractScrollArea;
class QShortcut;

// Pull to reload on the desktop, for any scrolling view (a scroll area, a list view). While
// the view is at its top, scrolling further up (mouse wheel or touchpad) or dragging the
// content down with the mouse pulls a round indicator down from the top edge; pulled
// `threshold` pixels far, it asks for a reload (a drag asks when it is released there). A
// pull that stops short springs back. F5 asks at once while the view is shown and the focus
// is in the page or dialog that holds it.
//
//     auto *pull = new PullToReload(scrollArea);
//     connect(pull, &PullToReload::reloadRequested, this, [this] { ... });
//
// The indicator is a child of the view's viewport and lives as long as the view; it takes no
// mouse input of its own, so clicks reach the content as before.
class PullToReload : public QWidget
{
    Q_OBJECT
public:
    explicit PullToReload(QAbstractScrollArea *area);

    // How far the content must be pulled, in pixels.
    static constexpr int threshold = 72;
    // One step of a mouse wheel pulls this far (so three steps reload).
    static constexpr int pixelsPerWheelStep = 30;

    // The pull so far, 0 … 1.
    qreal progress() const;
    bool isPulling() const { return m_pull > 0; }

Q_SIGNALS:
    void reloadRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool atTop() const;
    void bindKey();
    bool wheel(QEvent *event);
    void pullBy(qreal pixels);
    void release();
    void reset();
    void trigger();
    void place();

    QAbstractScrollArea *m_area;
    AppTimer *m_springBack = nullptr;
    QPointer<QShortcut> m_shortcut;
    qreal m_pull = 0.0;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressAt;
};
