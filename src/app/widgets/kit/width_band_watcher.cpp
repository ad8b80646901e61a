#include "widgets/kit/width_band_watcher.h"

#include <QEvent>
#include <QWidget>

WidthBandWatcher::WidthBandWatcher(QWidget *view)
    : QObject(view)
    , m_view(view)
    , m_band(WidthBands::of(view))
{
    view->installEventFilter(this);
}

bool WidthBandWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        const WidthBand band = WidthBands::of(m_view.data());
        if (band != m_band) {
            m_band = band;
            Q_EMIT bandChanged(band);
        }
    }
    return QObject::eventFilter(watched, event);
}
