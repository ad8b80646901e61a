#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

// The painted Easter meadow as a layer that never takes pointer input. The picture is cached
// by size and brightness, so content moving under or over it does not repaint the scene.
class EasterSceneLayer : public QWidget
{
    Q_OBJECT
public:
    explicit EasterSceneLayer(QWidget *parent = nullptr);

    bool dark() const;
    // A widget beneath the layer that the scene leaves clear (a warning that must stay
    // readable); it is read at every paint, wherever the widget lies then.
    void setClearOf(QWidget *widget);
    // Renders the scene at the given size into a new image (for tests and the gallery).
    static QImage render(const QSize &size, bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_cache;
    QPointer<QWidget> m_clearOf;
    bool m_cacheDark = false;
};
