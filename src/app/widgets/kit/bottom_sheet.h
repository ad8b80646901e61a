#pragma once

#include "widgets/kit/app_dialog.h"

#include <QPointF>

class QVBoxLayout;

// A panel that rises from the bottom of the window: white, rounded along its top edge, with a
// drag handle, at most 85 % of the window high. A click beside it, Escape or dragging it down
// closes it as rejected. Subclasses fill sheetLayout(); long content scrolls inside it (give
// the layout a scroll area). Open it with Navigator::showDialog(sheet, BottomSheet::options()).
class BottomSheet : public AppDialog
{
    Q_OBJECT
public:
    static constexpr double maxHeightShare = 0.85;
    // How far the sheet must be dragged down before it closes.
    static constexpr qreal dragToClose = 80.0;

    explicit BottomSheet(QWidget *parent = nullptr);

    static DialogOptions options();

    QVBoxLayout *sheetLayout() const { return m_layout; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void followHost();
    void limitHeight();

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_host = nullptr;
    bool m_dragging = false;
    QPointF m_dragStart;
};
