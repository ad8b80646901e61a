#pragma once

#include "widgets/kit/width_band.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Tells a view when the window it is in crosses into another width band. It watches the
// view's resizes (a page follows the window's width) and reads the window's width.
class WidthBandWatcher : public QObject
{
    Q_OBJECT
public:
    explicit WidthBandWatcher(QWidget *view);

    WidthBand band() const { return m_band; }

Q_SIGNALS:
    void bandChanged(WidthBand band);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    WidthBand m_band;
};
