#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "widgets/seasonal/easter_scene_layer.h"

// Wraps a page's content and, throughout April, lays the painted Easter meadow over it
// (or beneath it with `paintBehind`). Outside April the content is shown alone.
class SeasonalBackground : public QWidget
{
    Q_OBJECT
public:
    SeasonalBackground(QWidget *child, bool paintBehind, QWidget *parent = nullptr);

    // True for the whole of April, every year; read anew on each call.
    static bool isEasterSeason();
    static bool isEasterSeason(const QDateTime &local);

    QWidget *child() const { return m_child; }
    bool paintBehind() const { return m_paintBehind; }
    // The scene layer while the season is on, else nullptr.
    EasterSceneLayer *scene() const { return m_scene; }
    // The scene lies over the content but leaves `widget`, a part of it, clear.
    void keepClear(QWidget *widget);
    // Reads the season again and adds or removes the scene (the page's rebuild).
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_child;
    bool m_paintBehind;
    QPointer<EasterSceneLayer> m_scene;
    QPointer<QWidget> m_keepClear;
};
