#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;
class QWidget;

// Stand-in for the app's shared pull-to-reload until it lands in the kit: the desktop form of
// pulling a list down, which is scrolling on past its top (wheel or drag), and F5.
class TicketPullToReload : public QObject
{
    Q_OBJECT
public:
    // Watches `area`; F5 anywhere inside `scope` reloads as well.
    TicketPullToReload(QAbstractScrollArea *area, QWidget *scope);

Q_SIGNALS:
    void reloadRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool atTop() const;

    QPointer<QAbstractScrollArea> m_area;
    int m_wheelPull = 0;
    QElapsedTimer m_lastWheel;
    bool m_wheelFired = false;
    bool m_dragging = false;
    bool m_dragFired = false;
    QPoint m_dragStart;
};
