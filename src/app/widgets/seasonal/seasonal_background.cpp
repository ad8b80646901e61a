#include "widgets/seasonal/seasonal_background.h"

#include "utils/clock.h"
#include "widgets/seasonal/easter_scene_layer.h"

#include <QGridLayout>

SeasonalBackground::SeasonalBackground(QWidget *child, bool paintBehind, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_paintBehind(paintBehind)
{
    // Both layers share one grid cell, so the scene always has the size of the content.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child)
        layout->addWidget(m_child, 0, 0);
    refresh();
}

bool SeasonalBackground::isEasterSeason()
{
    return isEasterSeason(Clock::now());
}

bool SeasonalBackground::isEasterSeason(const QDateTime &local)
{
    return local.date().month() == 4;
}

void SeasonalBackground::keepClear(QWidget *widget)
{
    m_keepClear = widget;
    if (m_scene)
        m_scene->setClearOf(widget);
}

void SeasonalBackground::refresh()
{
    const bool season = isEasterSeason();
    if (season && !m_scene) {
        m_scene = new EasterSceneLayer(this);
        m_scene->setClearOf(m_keepClear);
        static_cast<QGridLayout *>(layout())->addWidget(m_scene, 0, 0);
        m_scene->show();
    } else if (!season && m_scene) {
        delete m_scene;
    }
    if (m_scene) {
        if (m_paintBehind)
            m_scene->lower();
        else
            m_scene->raise();
    }
}

void SeasonalBackground::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
}
